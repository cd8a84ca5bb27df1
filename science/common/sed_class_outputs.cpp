// The class outputs of a sediment path: the mass, fall velocity and diameter of each class by
// column and day, kept in the path's units until the caller stores them in one bulk write each.
#include "science/common/sed_class_outputs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/units.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/day_columns.h"
#include "science/common/seg_day_helpers.h"

namespace {

/// The units the path keeps the class outputs in: mass, fall velocity, diameter.
constexpr const char* kClassUnits[CSedClassOutputs::kOutputCount] = {"U_POUND_P_FT", "U_FT_P_SEC", "U_MM"};

/// The factor from a unit into the catalog unit of a listing; 0 when the conversion is not a
/// plain factor.
double CatalogFactor(const CListing* listing, const char* unit) {
    const double one = UnitConvertValue(1.0, unit, listing->UnitName().c_str());
    const double two = UnitConvertValue(2.0, unit, listing->UnitName().c_str());
    return std::isfinite(one) && std::fabs(two - 2 * one) <= 1e-12 * std::fabs(two) ? one : 0;
}

}  // namespace

void CSedClassOutputs::Bind(CFloat* mass, CFloat* fallVelocity, CFloat* diameter) {
    CFloat* const outputs[kOutputCount] = {mass, fallVelocity, diameter};
    for (int k = 0; k < kOutputCount; ++k) {
        Buffer& buffer = m_buffers[k];
        buffer = Buffer();
        buffer.output = outputs[k];
        if (!buffer.output) continue;
        const int count = buffer.output->GetCount();
        const int columns = buffer.output->Dims().GetSize(0) > 0 ? buffer.output->Dims().GetSize(0) : count;
        if (columns <= 0) continue;
        buffer.columns = columns;
        buffer.rows = count / columns;
        if (buffer.rows > 0) buffer.values.reset(new double[static_cast<size_t>(buffer.rows) * columns]);
        buffer.columnKept.assign(buffer.rows > 0 ? columns : 0, 0);
    }
    m_kept = false;
}

void CSedClassOutputs::CopyColumns(int from, int to, int count) {
    for (Buffer& buffer : m_buffers) {
        const int n = std::min(count, buffer.columns - std::max(from, to));
        if (!buffer.values || from < 0 || to < 0 || n <= 0) continue;
        // A column never kept stays so, its values left to Store; one kept has set m_kept.
        std::copy_n(&buffer.columnKept[from], n, &buffer.columnKept[to]);
        for (int row = 0; row < buffer.rows; ++row) {
            double* values = buffer.values.get() + static_cast<size_t>(row) * buffer.columns;
            std::copy_n(values + from, n, values + to);
        }
    }
}

void CSedClassOutputs::Store(CSubObj* owner, bool always) { StoreSpans(owner, always, {}); }

void CSedClassOutputs::StoreSpans(CSubObj* owner, bool always, const std::vector<Span>& spans) {
    if (!m_kept && !always) return;
    bool notFinite = false;
    for (int k = 0; k < kOutputCount; ++k) {
        Buffer& buffer = m_buffers[k];
        if (!buffer.output || !buffer.values) continue;
        const size_t size = static_cast<size_t>(buffer.rows) * buffer.columns;
        // A plain factor converts here, as the values are kept; any other conversion is the store's.
        const double factor = buffer.output->GetListing() ? CatalogFactor(buffer.output->GetListing(), kClassUnits[k]) : 0;
        const char* unit = factor > 0 ? nullptr : kClassUnits[k];
        auto convert = [&](double* values, size_t count) {
            notFinite = ReplaceNonFinite(values, static_cast<int>(count)) || notFinite;
            if (factor > 0 && factor != 1)
                for (size_t i = 0; i < count; ++i) values[i] = values[i] != kNoValueFloat ? values[i] * factor : values[i];
        };
        if (spans.empty()) {
            for (int column = 0; column < buffer.columns; ++column)
                if (!buffer.columnKept[column]) Column(buffer, column, false);
            convert(buffer.values.get(), size);
            WriteValues(buffer.output, buffer.values.get(), static_cast<int>(size), unit);
            continue;
        }
        CBulkWrite write(buffer.output, unit);
        for (const Span& span : spans) {
            const int first = std::max(span.first, 0), end = std::min(span.end, buffer.columns);
            for (int column = first; column < end; ++column)
                if (!buffer.columnKept[column]) Column(buffer, column, false);
            for (int row = 0; row < buffer.rows && first < end; ++row) {
                double* values = buffer.values.get() + static_cast<size_t>(row) * buffer.columns + first;
                convert(values, end - first);
                write.Column(row, values, end - first, first);
            }
        }
    }
    if (notFinite) {
        const std::string name = owner ? CSubObj::GetFilename(owner) : std::string();
        AppMessageBox("MB_SED_PATH_NOT_FINITE", name.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    }
}
