// Power one value at a time against the three builds of PowersOf over the same values: a curve's 256
// bases, and a stretch of saturation's bases, each with one exponent. The fused build runs only on a
// processor with FMA (elsewhere it is the narrow one).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/power.h"

namespace korvane {
namespace {

std::vector<double> Bases(int count) {
  std::vector<double> bases(count);
  for (int i = 0; i < count; ++i)
    bases[i] = 0.5 + 0.5 * ((i * 7919) % count) / count;
  return bases;
}

void OneAtATime(benchmark::State& state) {
  const std::vector<double> bases = Bases(static_cast<int>(state.range(0)));
  std::vector<double> out(bases.size());
  for (auto _ : state) {
    for (size_t i = 0; i < bases.size(); ++i)
      out[i] = Power(bases[i], 2.75);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bases.size()));
}

template <void (*PowersOfBuild)(const double*, double, double*, int)>
void SeveralAtATime(benchmark::State& state) {
  const std::vector<double> bases = Bases(static_cast<int>(state.range(0)));
  std::vector<double> out(bases.size());
  for (auto _ : state) {
    PowersOfBuild(bases.data(), 2.75, out.data(), static_cast<int>(bases.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bases.size()));
}

BENCHMARK(OneAtATime)->Arg(256)->Arg(4096);
BENCHMARK(SeveralAtATime<PowersOfNarrow>)->Arg(256)->Arg(4096);
BENCHMARK(SeveralAtATime<PowersOfWide>)->Arg(256)->Arg(4096);
BENCHMARK(SeveralAtATime<PowersOfFused>)->Arg(256)->Arg(4096);

}  // namespace
}  // namespace korvane
