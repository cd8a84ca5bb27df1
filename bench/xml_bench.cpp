// Throughput of parsing a 1 MB object-XML document into the document model and of writing
// it back (the writer and XML_SaveToString), against Expat parsing the same text with no
// document built.
#include "framework/util/xml_doc.h"
#include "framework/util/xml_dom.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

/// About 1 MB of object XML: parameters with names, units and data rows, some entities.
const std::string& SampleDocument() {
    static const std::string text = [] {
        // The document type declares und as an underscore and per as a percent sign, so a parser
        // must expand entities: PARAM&und;3 reads as PARAM_3. Without these declarations the
        // references below would be undefined.
        std::string t =
            "<?xml version='1.0'?>\n<!DOCTYPE Obj\n[\n <!ENTITY und '&#x5F;'>\n <!ENTITY per '&#x25;'>\n] >\n"
            "\r\n<Obj><Science>20231015</Science><Filename>profiles\\bench</Filename>";
        // Whole parameter and note pairs are added until the text reaches 1,000,000 bytes, so it
        // ends a little above that.
        for (int i = 0; t.size() < 1000000; ++i) {
            const std::string n = std::to_string(i);
            t.append("\r\n<Flt><Name>PARAM&und;").append(n).append("</Name><Dims>SEG&und;COUNT</Dims>");
            t.append("<Unit>U&und;FT</Unit><Var>70</Var><Data>\r\n");
            // Five rows of four values for each parameter; parameter 3 has 3.2 1.5e-3 NaN 0 as its
            // third row.
            for (int k = 0; k < 5; ++k) t.append(n).append(".").append(std::to_string(k)).append(" 1.5e-3 NaN 0\r\n");
            t.append("</Data></Flt>\r\n<Str><Name>NOTE&und;").append(n);
            // Mixes a character reference, predefined entities and a declared one, so text data
            // also takes the slower expansion path.
            t.append("</Name><Data>caf&#xE9; &amp; 100&per; Tom&apos;s</Data></Str>");
        }
        t += "\r\n</Obj>";
        return t;
    }();
    return text;
}

// Sets no handlers, so the time is Expat's own scanning plus creating and freeing the parser, a
// floor for the document benchmark.
void BM_ExpatParseOnly(benchmark::State& state) {
    const std::string& text = SampleDocument();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate("ISO-8859-1");
        // The final 1 marks this as the last piece, so Expat reports an incomplete document as an
        // error.
        if (XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("parse failed");
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseDocument(benchmark::State& state) {
    const std::string& text = SampleDocument();
    for (auto _ : state) {
        // Local to the loop, so destroying the tree is timed along with building it.
        CXmlDocument document;
        if (!document.Parse(text.data(), text.size())) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(document.FirstChild());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_WriteDocument(benchmark::State& state) {
    const std::string& text = SampleDocument();
    CXmlDocument document;
    if (!document.Parse(text.data(), text.size())) state.SkipWithError("parse failed");
    // Kept outside the loop so that later passes can reuse its storage instead of growing it
    // again.
    std::string out;
    for (auto _ : state) {
        out.clear();
        XmlWrite(document, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the bytes written, since the output need not be as long as the parsed text.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

void BM_SaveToString(benchmark::State& state) {
    const std::string& text = SampleDocument();
    CXmlDocument document;
    // Returns 0 on success, the opposite sense to Parse, and so does XML_SaveToString below.
    if (XML_ParseBuffer(&document, text.data(), static_cast<int>(text.size())) != 0) state.SkipWithError("parse failed");
    std::string out;
    for (auto _ : state) {
        out.clear();
        if (XML_SaveToString(&document, out) != 0) state.SkipWithError("save failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * out.size()));
}

}  // namespace

BENCHMARK(BM_ExpatParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToString)->Unit(benchmark::kMillisecond);
