// Cost of creating and deleting one attribute while 1,000 to 100,000 others are alive (held
// by objects of 100 attributes each), which every handle check and the live set pay for.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"

namespace {

constexpr int kAttrsPerObject = 100;

struct Population {
    std::unique_ptr<CSubObj> root{new CSubObj(nullptr, "SLOPE", nullptr, nullptr, 0, OBJC_TOP_LEVEL)};
    std::vector<std::unique_ptr<CSubObj>> objects;

    explicit Population(int live) {
        for (int i = 0; i < live; ++i) {
            if (i % kAttrsPerObject == 0)
                objects.emplace_back(new CSubObj(nullptr, "SEG", root.get(), nullptr, 0, OBJC_NO_START_FN));
            new CStrAttr(nullptr, "A" + std::to_string(i % kAttrsPerObject), objects.back().get());
        }
    }
    ~Population() {
        objects.clear();
        root.reset();
    }
};

void BM_AttrCreateDelete(benchmark::State& state) {
    Population population(static_cast<int>(state.range(0)));
    CSubObj* object = population.root.get();
    for (auto _ : state) {
        CAttr* attr = new CStrAttr(nullptr, "NEW", object);
        benchmark::DoNotOptimize(attr);
        object->Attrs().RemoveKey("NEW");
        delete attr;
    }
}

}  // namespace

BENCHMARK(BM_AttrCreateDelete)->Arg(1000)->Arg(10000)->Arg(100000);
