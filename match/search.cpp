// The search: a survey of the presets and of each allowed kind, local refinement of the nearest with
// the Subplex method (NLopt), changes of structure (an effect on top, a second generator, an element
// less), new seeds, and a last polish. Each step is a list of tasks whose results are read in their
// order, and each refinement runs on one thread from a fresh renderer, so nothing depends on timing.
#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/variation.h"
#include "engine/render_path.h"
#include "match/match.h"
#include "match/parallel_tasks.h"
#include "match/search_variables.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

// Four processors, of which the search keeps about this many busy: its rounds end with stragglers.
constexpr double BudgetProcessors = 3.4;
constexpr double MilliSecondsPerUnit = 1000.0 * TimeUnit / MatchRate;  // 2.5 ms
// Shares of the budget: the survey's draws take about SurveyShare of it; the refinements share what
// the survey left (at least LeastRefinedShare of the budget), and the seeds take the rest.
constexpr double SurveyShare = 0.08, FirstRoundShare = 0.42, StructureShare = 0.25, PolishShare = 0.25;
constexpr double LeastRefinedShare = 0.3;
constexpr int FirstRoundRuns = 12;
constexpr int StartsPerKindSet = 2;  // of one set of kinds, at most this many first-round starts
constexpr int StructureParents = 3;
constexpr int PolishRuns = 8;
constexpr int SeedsTried = 12;
constexpr int MostSurveyDraws = 10;
constexpr double SurveyDrawWork = 0.05;  // what one survey draw costs, on the average
constexpr double SurveyMutation = 35;    // percent of each slider's range
constexpr double FirstStep = 0.12;       // of each variable's range
constexpr double StructureStep = 0.08;
constexpr double SmallestStep = 0.004;
constexpr std::array<double, PolishRuns> PolishSteps{0.015, 0.025, 0.04, 0.06, 0.09, 0.13, 0.18, 0.25};
constexpr int32_t GeneratorRow = 200, EffectRow = 4;
constexpr double EchoTailUnits = 240;

// The default stands for a composition not heard: at SilentDistance it replaces nothing that is
// nearer, and FirstRoundStarts drops it.
struct Candidate {
  Composition composition;
  double distance = SilentDistance;
  double durationMs = 0;  // of its sound
};

// Keeps the first of the nearest: a later candidate replaces it only when it is strictly nearer.
void KeepNearer(Candidate& best, const Candidate& other) {
  if (other.distance < best.distance)
    best = other;
}

class Search;

// One local refinement, on one thread: Subplex from the start, restarted with half the step each
// time it settles, until its share of the budget is spent.
struct Refinement {
  Refinement(const Candidate& from, double workBudget, double firstStep)
      : start(from), budget(workBudget), step(firstStep) {}
  Candidate start;
  double budget = 0;
  double step = FirstStep;
  // Results.
  Candidate best;
  int evaluations = 0;
  double work = 0;
};

// Holds the state of one whole search. Workers read target_ and options_ and add to workDone_;
// best_, evaluations_, work_ and random_ are used by the calling thread alone, so they need no
// lock.
class Search {
 public:
  // The target, options and workers are kept as references and must outlive the search. The
  // recording's length becomes whole time units, at least 8: a sound of 10 ms is 4 units and is
  // raised to 8.
  Search(const SoundFeatures& target, const MatchOptions& options, MatchWorkers& workers, double targetMs)
      : target_(target),
        options_(options),
        workers_(workers),
        budget_(MatchWorkBudget(options.seconds)),
        targetUnits_(
            std::clamp(static_cast<int>(std::lround(targetMs / MilliSecondsPerUnit)), 8, MaxElementLength)),
        random_(SeedVariation(options.seed)) {}

  MatchStatus Run(MatchResult& result);

 private:
  bool Cancelled() const { return options_.cancel && options_.cancel->load(std::memory_order_relaxed); }
  bool Allowed(const Composition& composition) const;
  void ShowProgress();
  // Workers call this at the same time, hence the atomic integer; work of 0.05 adds 50000.
  void AddWork(double work) {
    workDone_.fetch_add(static_cast<uint64_t>(work * 1e6), std::memory_order_relaxed);
  }
  std::vector<Candidate> EvaluateAll(std::vector<Composition> compositions);
  void RefineAll(std::vector<Refinement>& runs);
  void Refine(Refinement& run, CompositionRenderer& renderer);

  std::vector<Composition> PresetCompositions(std::vector<std::string>& names) const;
  Composition FittedInTime(const Composition& composition, double durationMs) const;
  std::vector<Composition> KindDraws();
  std::vector<Candidate> FirstRoundStarts(const std::vector<Candidate>& surveyed) const;
  std::vector<Composition> StructureChanges(const Composition& parent, const Candidate& bestSingle) const;
  void TrySeeds();

  const SoundFeatures& target_;
  const MatchOptions& options_;
  MatchWorkers& workers_;
  const double budget_;
  const int targetUnits_;
  VariationRandom random_;
  std::atomic<uint64_t> workDone_{0};  // microseconds: for the progress only, never for a decision
  int evaluations_ = 0;
  double work_ = 0;
  Candidate best_;
};

// True when there are 1 to mostElements elements, all of allowed kinds, and at least one is a
// generator; a composition of effects alone is refused.
bool Search::Allowed(const Composition& composition) const {
  if (composition.count < 1 || composition.count > options_.mostElements)
    return false;
  bool anyGenerator = false;
  for (int i = 0; i < composition.count; ++i) {
    const int kind = composition.elements[static_cast<std::size_t>(i)].kind;
    if (kind >= KindCount || !options_.allowedKinds[kind])
      return false;
    anyGenerator = anyGenerator || IsGeneratorKind(kind);
  }
  return anyGenerator;
}

// Runs on the calling thread while the workers render. best_ changes only after a batch has ended,
// so the distance shown is that of the earlier batches. The share done is capped at 1 because the
// work can exceed the budget.
void Search::ShowProgress() {
  if (!options_.progress)
    return;
  MatchProgress progress;
  progress.done =
      std::min(1.0, static_cast<double>(workDone_.load(std::memory_order_relaxed)) / 1e6 / budget_);
  progress.bestDistance = best_.distance;
  options_.progress(progress);
}

// Renders a batch in parallel, then adds it to the totals and to best_ in index order, so that
// ties and the floating-point sum do not depend on which thread finished first. A task skipped by
// cancelling leaves a default Candidate in its place.
std::vector<Candidate> Search::EvaluateAll(std::vector<Composition> compositions) {
  std::vector<Candidate> results(compositions.size());
  std::vector<double> works(compositions.size());
  workers_.Run(
      static_cast<int>(compositions.size()),
      [&](int index, CompositionRenderer& renderer) {
        if (Cancelled())
          return;
        renderer.Forget();
        const Evaluation evaluation =
            renderer.Evaluate(compositions[static_cast<std::size_t>(index)], target_);
        results[static_cast<std::size_t>(index)] = {compositions[static_cast<std::size_t>(index)],
                                                    evaluation.distance, evaluation.durationMs};
        works[static_cast<std::size_t>(index)] = evaluation.work;
        AddWork(evaluation.work);
      },
      [&] { ShowProgress(); });
  for (std::size_t i = 0; i < results.size(); ++i) {
    evaluations_ += 1;
    work_ += works[i];
    KeepNearer(best_, results[i]);
  }
  return results;
}

void Search::RefineAll(std::vector<Refinement>& runs) {
  workers_.Run(
      static_cast<int>(runs.size()),
      [&](int index, CompositionRenderer& renderer) {
        Refine(runs[static_cast<std::size_t>(index)], renderer);
      },
      [&] { ShowProgress(); });
  for (const Refinement& run : runs) {
    evaluations_ += run.evaluations;
    work_ += run.work;
    KeepNearer(best_, run.best);
  }
}

struct Objective {
  Search* search;
  Refinement* run;
  CompositionRenderer* renderer;
  const SoundFeatures* target;
  const std::vector<Variable>* variables;
  std::map<std::vector<int32_t>, double> seen;  // rounding to whole values makes many points one
  nlopt_opt optimiser;
  const std::atomic<bool>* cancel;
  std::function<void(double)> addWork;
};

// NLopt calls this with coordinates from 0 to 1, and it returns the distance of the composition
// they decode to. Subplex uses no derivatives, so the gradient is ignored.
double ObjectiveAt(unsigned count, const double* x, double* /*gradient*/, void* data) {
  Objective& objective = *static_cast<Objective*>(data);
  Refinement& run = *objective.run;
  // Copying the start keeps each field that is no variable at its value there, so the values of
  // the variables alone identify the composition and can serve as the key.
  Composition composition = run.start.composition;
  Decode(x, *objective.variables, composition);
  std::vector<int32_t> key;
  for (unsigned v = 0; v < count; ++v)
    key.push_back(FieldOf(composition, (*objective.variables)[v]));
  if (const auto found = objective.seen.find(key); found != objective.seen.end())
    return found->second;
  const Evaluation evaluation = objective.renderer->Evaluate(composition, *objective.target);
  run.evaluations += 1;
  run.work += evaluation.work;
  objective.addWork(evaluation.work);
  objective.seen.emplace(std::move(key), evaluation.distance);
  // The nearest is recorded here and not taken from NLopt's answer, so it survives a forced stop.
  KeepNearer(run.best, {composition, evaluation.distance, evaluation.durationMs});
  // Checked after the evaluation, so a run can exceed its budget by part of its last one.
  if (run.work >= run.budget || (objective.cancel && objective.cancel->load(std::memory_order_relaxed)))
    nlopt_force_stop(objective.optimiser);
  return evaluation.distance;
}

// Fills the results of one run. The best begins as the start, so a run that returns early or finds
// nothing nearer still yields its start, never something farther away.
void Search::Refine(Refinement& run, CompositionRenderer& renderer) {
  run.best = run.start;
  renderer.Forget();
  const std::vector<Variable> variables = FreeVariables(run.start.composition);
  if (variables.empty() || Cancelled())
    return;
  const unsigned count = static_cast<unsigned>(variables.size());
  nlopt_opt optimiser = nlopt_create(NLOPT_LN_SBPLX, count);
  if (!optimiser)
    return;
  // One Objective serves all the passes below, so points heard in an earlier pass are answered
  // from seen.
  Objective objective{
      this, &run, &renderer, &target_, &variables, {}, optimiser, options_.cancel, [this](double work) {
        AddWork(work);
      }};
  nlopt_set_lower_bounds1(optimiser, 0.0);
  nlopt_set_upper_bounds1(optimiser, 1.0);
  nlopt_set_min_objective(optimiser, ObjectiveAt, &objective);
  // A first step of 0.12 gives passes at 0.12, 0.06, 0.03, 0.015 and 0.0075; the next, 0.00375, is
  // below SmallestStep. Each pass begins at the best so far, with a tolerance of a twentieth of
  // its step: 0.006 for 0.12.
  for (double step = run.step; step >= SmallestStep && run.work < run.budget && !Cancelled(); step *= 0.5) {
    std::vector<double> x = Encode(run.best.composition, variables);
    nlopt_set_initial_step1(optimiser, step);
    nlopt_set_xtol_abs1(optimiser, step * 0.05);
    double reached = 0;
    if (nlopt_optimize(optimiser, x.data(), &reached) == NLOPT_FORCED_STOP)
      break;
  }
  nlopt_destroy(optimiser);
}

std::vector<Composition> Search::PresetCompositions(std::vector<std::string>& names) const {
  std::vector<Composition> compositions;
  for (const Preset& preset : BuiltInPresets().presets) {
    SoundDocument document;
    // A preset that does not load is left out of both lists, which keeps each name at the index of
    // its composition; Run relies on that.
    if (LoadParameterBytes(document, preset.bytes.data(), preset.bytes.size(), LoadMode::Replace) !=
        LoadResult::Loaded)
      continue;
    compositions.push_back(CompositionOf(document));
    names.push_back(preset.name);
  }
  return compositions;
}

// The composition stretched or squeezed in time so that its sound lasts as long as the recording's.
Composition Search::FittedInTime(const Composition& composition, double durationMs) const {
  // A sound of 1000 ms against a recording of 500 ms gives 0.5, so start 100 becomes 50 and length
  // 200 becomes 100. Taking at least 1 ms avoids a division by zero, and the clamp limits the
  // change to four times either way.
  const double ratio = std::clamp(target_.durationMs / std::max(durationMs, 1.0), 0.25, 4.0);
  Composition fitted = composition;
  for (int i = 0; i < fitted.count; ++i) {
    ElementFields& element = fitted.elements[static_cast<std::size_t>(i)];
    element.start = std::clamp(static_cast<int32_t>(std::lround(element.start * ratio)), 0, MaxElementStart);
    element.length =
        std::clamp(static_cast<int32_t>(std::lround(element.length * ratio)), 1, MaxElementLength);
  }
  return fitted;
}

Composition SingleElement(int kind, int32_t length) {
  Composition composition;
  composition.count = 1;
  composition.elements[0] = ElementAtDefaults(kind, length, GeneratorRow);
  return composition;
}

// Each allowed generator alone, at its defaults as long as the recording, and drawn around them.
std::vector<Composition> Search::KindDraws() {
  std::vector<int> kinds;
  for (int kind = Swing; kind <= Fire; ++kind)
    if (options_.allowedKinds[static_cast<std::size_t>(kind)])
      kinds.push_back(kind);
  // With a budget of 34 and 6 allowed kinds this is 34 × 0.08 / (0.05 × 6) = 9.07, so 9 draws for
  // each kind. Fewer kinds or a larger budget stop at MostSurveyDraws, and the smallest budget
  // still gets one draw.
  const int draws = std::clamp(
      static_cast<int>(budget_ * SurveyShare /
                       (SurveyDrawWork * static_cast<double>(std::max<std::size_t>(kinds.size(), 1)))),
      1, MostSurveyDraws);
  std::vector<Composition> compositions;
  for (int kind : kinds) {
    compositions.push_back(SingleElement(kind, targetUnits_));
    for (int d = 0; d < draws; ++d) {
      SoundElement element;
      element.fields() = SingleElement(kind, targetUnits_).elements[0];
      ReseedElement(element, random_);
      MutateElement(element, random_, SurveyMutation);
      // A draw of 0 gives 0.6 and one of 500 gives 1.05 times the recording's length. Applied
      // after MutateElement, it replaces whatever length the mutation left.
      const double stretch = 0.6 + 0.9 * VariationBelow(random_, 1000) / 1000.0;
      element.length =
          std::clamp(static_cast<int32_t>(std::lround(targetUnits_ * stretch)), 1, MaxElementLength);
      Composition composition;
      composition.count = 1;
      composition.elements[0] = element.fields();
      compositions.push_back(composition);
    }
  }
  return compositions;
}

// The kinds of a composition, as a set: starts of one set compete for few places.
int KindSet(const Composition& composition) {
  int set = 0;
  for (int i = 0; i < composition.count; ++i)
    set |= 1 << composition.elements[static_cast<std::size_t>(i)].kind;
  return set;
}

// Takes the nearest audible, allowed candidates, but passes over a set of kinds that already has
// its places, so one kind with many close draws cannot fill the round. Equal distances keep the
// order of the survey.
std::vector<Candidate> Search::FirstRoundStarts(const std::vector<Candidate>& surveyed) const {
  std::vector<std::size_t> order(surveyed.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return surveyed[a].distance < surveyed[b].distance; });
  std::vector<Candidate> starts;
  std::map<int, int> perSet;
  for (std::size_t i : order) {
    const Candidate& candidate = surveyed[i];
    if (!Allowed(candidate.composition) || candidate.distance >= SilentDistance)
      continue;
    int& taken = perSet[KindSet(candidate.composition)];
    if (taken >= StartsPerKindSet)
      continue;
    ++taken;
    starts.push_back(candidate);
    if (static_cast<int>(starts.size()) == FirstRoundRuns)
      break;
  }
  return starts;
}

// The caller must make sure that count is below MaxElements, as the new element goes into the slot
// at count.
Composition WithElement(const Composition& composition, const ElementFields& element) {
  Composition grown = composition;
  grown.elements[static_cast<std::size_t>(grown.count)] = element;
  grown.count += 1;
  return grown;
}

ElementFields EffectOnTop(int kind, int32_t length) {
  ElementFields effect = SingleElement(kind, length).elements[0];
  effect.row = EffectRow;
  if (kind == Rv || kind == Eq)
    effect.params[1] = Kinds[static_cast<std::size_t>(kind)].defaults[1];
  if (kind == Vol)
    effect.params[0] = Kinds[Vol].defaults[0];
  return effect;
}

// Lists the neighbours of a parent in structure: an Rv, Eq or Vol added, the survey's best single
// element added, or one element left out. A parent of one element gives at most four changes; a
// parent of three can give up to four additions and three removals.
std::vector<Composition> Search::StructureChanges(const Composition& parent,
                                                  const Candidate& bestSingle) const {
  std::vector<Composition> changes;
  if (parent.count < MaxElements) {
    changes.push_back(WithElement(parent, EffectOnTop(Rv, static_cast<int32_t>(EchoTailUnits))));
    changes.push_back(WithElement(parent, EffectOnTop(Eq, 40)));
    ElementFields shape = EffectOnTop(Vol, MaxElementLength);
    changes.push_back(WithElement(parent, shape));
    if (bestSingle.composition.count == 1) {
      ElementFields second = bestSingle.composition.elements[0];
      second.row = GeneratorRow + 20;
      // Only a starting value: with more than one generator FreeVariables frees params[0] and the
      // start, so the refinement can move both.
      second.params[0] = 140000;
      changes.push_back(WithElement(parent, second));
    }
  }
  // A single element is never removed, as nothing would be left. The copy fills up from count 0,
  // which closes the gap.
  for (int removed = 0; parent.count > 1 && removed < parent.count; ++removed) {
    Composition smaller;
    for (int i = 0; i < parent.count; ++i)
      if (i != removed)
        smaller.elements[static_cast<std::size_t>(smaller.count++)] =
            parent.elements[static_cast<std::size_t>(i)];
    changes.push_back(smaller);
  }
  // Drops additions of kinds that are not allowed or that go beyond mostElements, and removals
  // that leave only effects.
  std::vector<Composition> allowed;
  for (const Composition& change : changes)
    if (Allowed(change))
      allowed.push_back(change);
  return allowed;
}

// New seeds for each generator of the best, one element after the other: the texture a seed gives
// has no neighbourhood, so a dozen are heard side by side and the nearest kept.
void Search::TrySeeds() {
  // EvaluateAll updates best_ after each element, so the tries for the next one already carry the
  // seed just kept. Only params[1] changes, so the count holds through the loop.
  for (int i = 0; i < best_.composition.count && !Cancelled(); ++i) {
    if (!IsGeneratorKind(best_.composition.elements[static_cast<std::size_t>(i)].kind))
      continue;
    std::vector<Composition> tries;
    for (int s = 0; s < SeedsTried; ++s) {
      Composition reseeded = best_.composition;
      reseeded.elements[static_cast<std::size_t>(i)].params[1] =
          static_cast<int32_t>(VariationBelow(random_, ParamMaximum + 1));
      tries.push_back(reseeded);
    }
    EvaluateAll(tries);
  }
}

}  // namespace

MatchStatus Search::Run(MatchResult& result) {
  std::vector<std::string> presetNames;
  const std::vector<Composition> presets = PresetCompositions(presetNames);
  const std::vector<Candidate> asTheyAre = EvaluateAll(presets);
  // All presets that load compete here, allowed or not, because this only names the nearest preset
  // and does not choose the answer.
  for (std::size_t p = 0; p < asTheyAre.size(); ++p) {
    if (asTheyAre[p].distance < result.nearestPresetDistance) {
      result.nearestPresetDistance = asTheyAre[p].distance;
      result.nearestPreset = presetNames[p];
    }
  }
  // Only allowed compositions may be the answer.
  best_ = Candidate{};
  // EvaluateAll has entered the other presets into best_ too, so it is rebuilt here. Later batches
  // are filtered by Allowed or derived from compositions that passed it.
  for (const Candidate& candidate : asTheyAre)
    if (Allowed(candidate.composition))
      KeepNearer(best_, candidate);

  std::vector<Composition> fitted;
  for (const Candidate& preset : asTheyAre)
    if (Allowed(preset.composition) && preset.distance < SilentDistance)
      fitted.push_back(FittedInTime(preset.composition, preset.durationMs));
  std::vector<Candidate> surveyed;
  for (const Candidate& candidate : asTheyAre)
    if (Allowed(candidate.composition))
      surveyed.push_back(candidate);
  for (const std::vector<Composition>& more : {fitted, KindDraws()}) {
    std::vector<Composition> allowed;
    for (const Composition& composition : more)
      if (Allowed(composition))
        allowed.push_back(composition);
    for (const Candidate& candidate : EvaluateAll(allowed))
      surveyed.push_back(candidate);
  }
  if (best_.distance >= SilentDistance && surveyed.empty())
    return MatchStatus::NothingAllowed;

  Candidate bestSingle;
  for (const Candidate& candidate : surveyed)
    if (candidate.composition.count == 1)
      KeepNearer(bestSingle, candidate);

  // With a budget of 34 of which the survey used 4, 30 is left: each first-round run gets 30 ×
  // 0.42 / 12 = 1.05 and each polish run 30 × 0.25 / 8 = 0.94. A survey that took too much still
  // leaves 34 × 0.3 = 10.2.
  const double refinement = std::max(budget_ * LeastRefinedShare, budget_ - work_);
  std::vector<Refinement> firstRound;
  for (const Candidate& start : FirstRoundStarts(surveyed))
    firstRound.emplace_back(start, refinement * FirstRoundShare / FirstRoundRuns, FirstStep);
  RefineAll(firstRound);

  std::vector<Candidate> parents;
  {
    std::vector<Candidate> refined;
    for (const Refinement& run : firstRound)
      refined.push_back(run.best);
    std::stable_sort(refined.begin(), refined.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (const Candidate& candidate : refined)
      if (static_cast<int>(parents.size()) < StructureParents)
        parents.push_back(candidate);
  }
  std::vector<Composition> changes;
  for (const Candidate& parent : parents)
    for (const Composition& change : StructureChanges(parent.composition, bestSingle))
      changes.push_back(change);
  // The changes are evaluated first, so each refinement starts with a measured distance. They
  // share the round evenly: with 30 left, 12 changes get 30 × 0.25 / 12 = 0.625 each.
  if (!changes.empty() && !Cancelled()) {
    const std::vector<Candidate> changed = EvaluateAll(changes);
    std::vector<Refinement> structureRound;
    for (const Candidate& start : changed)
      structureRound.emplace_back(start, refinement * StructureShare / static_cast<double>(changed.size()),
                                  StructureStep);
    RefineAll(structureRound);
  }

  if (!Cancelled())
    TrySeeds();
  std::vector<Refinement> polish;
  for (double step : PolishSteps)
    polish.emplace_back(best_, refinement * PolishShare / PolishRuns, step);
  if (!Cancelled())
    RefineAll(polish);
  // After cancelling, only the nearest preset has been filled in; the other results stay as
  // MatchRecording reset them.
  if (Cancelled())
    return MatchStatus::Cancelled;

  // The batches keep distances but no sound, so the best is rendered once more from a fresh state.
  // Evaluate must come before Output, and this render is not counted in evaluations or work.
  CompositionRenderer& renderer = workers_.First();
  renderer.Forget();
  result.distance = renderer.Evaluate(best_.composition, target_).distance;
  result.composition = best_.composition;
  result.output = renderer.Output();
  result.evaluations = evaluations_;
  result.work = work_;
  return MatchStatus::Matched;
}

// Ten seconds give 34 units of work, whatever the number of threads.
double MatchWorkBudget(double seconds) {
  return seconds * BudgetProcessors;
}

MatchStatus MatchRecording(const std::vector<double>& recording, const MatchOptions& options,
                           MatchResult& result) {
  result = MatchResult{};
  bool anyGenerator = false;
  // Without an allowed generator no composition could pass Allowed, so this returns before the
  // renderers and threads are made.
  for (int kind = Swing; kind <= Fire; ++kind)
    anyGenerator = anyGenerator || options.allowedKinds[static_cast<std::size_t>(kind)];
  if (!anyGenerator || options.mostElements < 1)
    return MatchStatus::NothingAllowed;
  MatchWorkers workers(options.threads > 0 ? options.threads : MachineThreadCount());
  const SoundFeatures target = workers.First().Measure(
      recording.data(), static_cast<int>(std::min<std::size_t>(recording.size(), 1u << 30)));
  Search search(target, options, workers, target.durationMs);
  return search.Run(result);
}

// The stem and the selection are set only after the composition has loaded. The first element
// becomes the selected and current one; with no elements the current index is -1.
bool MatchedDocument(const Composition& composition, const std::string& stem, SoundDocument& document) {
  if (!LoadComposition(document, composition))
    return false;
  document.stem = stem;
  DeselectAll(document);
  if (document.count > 0)
    document.elements[0].selected = true;
  document.CurrentElement = document.count > 0 ? 0 : -1;
  return true;
}

}  // namespace korvane
