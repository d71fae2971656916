// In-process parts of a run, timed with Google Benchmark: the interpreter on positioned
// output, justification and wrap of running text, amounts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "engine/forms/form_files.h"
#include "engine/layout/numbers.h"
#include "engine/layout/text_insert.h"
#include "engine/print/printer.h"
#include "engine/run/startup.h"

namespace {

// An engine after start-up, its spill file in a directory of its own.
class Started {
 public:
  // The console comes first because the engine is built on a reference to it. The change of
  // directory must come before the spill file is opened and lets a benchmark open its form by bare
  // name. A start-up that ends the run aborts, as there would be nothing to time.
  Started() : console_(orba::open_headless_console(quiet())) {
    char tmpl[] = "/tmp/kerv-bench-XXXXXX";
    dir_ = mkdtemp(tmpl);
    if (chdir(dir_.c_str()) != 0) std::abort();
    e_ = std::make_unique<kerv::Engine>(kerv::profile_8ii(), *console_);
    kerv::arm_static_guards(*e_);
    try {
      kerv::allocate_buffers(*e_);
      kerv::ebuffer_open_spill(*e_);
      kerv::ebuffer_init(*e_, 65535);
      kerv::printer_defaults(*e_);
    } catch (const kerv::RunEnd&) {
      std::abort();
    }
  }
  ~Started() {
    // Members are destroyed only after this body, so the engine is ended by hand before its
    // directory is removed.
    e_.reset();
    std::system(("rm -rf " + dir_).c_str());
  }
  kerv::Engine& e() { return *e_; }
  const std::string& dir() const { return dir_; }

 private:
  static orba::HeadlessSettings quiet() {
    orba::HeadlessSettings s;
    s.mirror_to_stderr = false;
    return s;
  }
  // Declared before the engine, so it is built earlier and destroyed later than the engine that
  // refers to it.
  std::unique_ptr<orba::Console> console_;
  std::string dir_;
  std::unique_ptr<kerv::Engine> e_;
};

void BM_InterpretPositionedPage(benchmark::State& state) {
  // The literal is split so that the "1" is not read as a third digit of the hex escape. The
  // length 7 is given because the header holds zero bytes, at which a plain C string would stop.
  std::string form("KVF\x1A" "1\0\0", 7);
  for (int r = 1; r <= 60; ++r)
    form += ".ABS(" + std::to_string(r * 48) + ",250)\r\n.HREL(30)\r\n.VREL(-12)\r\n.HMI(24)\r\n.CRLF\r\n";
  Started s;
  FILE* f = std::fopen((s.dir() + "/PAGE.KVF").c_str(), "wb");
  std::fwrite(form.data(), 1, form.size(), f);
  std::fclose(f);
  for (auto _ : state) {
    // Each round starts from an empty buffer, so the output does not pile up over the iterations.
    s.e().store.ebuffer_end = 0;
    kerv::open_form(s.e(), "PAGE.KVF");
    benchmark::DoNotOptimize(s.e().store.ebuffer_end);
  }
  // 60 rows of 5 commands make 300 items an iteration.
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_InterpretPositionedPage)->Unit(benchmark::kMicrosecond);

void BM_WrapAndJustifyParagraph(benchmark::State& state) {
  Started s;
  kerv::Engine& e = s.e();
  e.text.wrap_flag = e.text.justify_flag = true;
  e.pag.auto_crlf = false;
  const std::string text =
      "the quick brown fox jumps over the lazy dog and keeps running along the river bank "
      "until the evening light fades behind the hills";
  for (auto _ : state) {
    e.FuncBuffer().set(text.c_str());
    kerv::text_out(e, e.FuncBuffer().ref());
    // Output gathers over many iterations. The buffer is emptied only past 400000, with the clock
    // stopped, so the reset is not timed.
    if (e.store.ebuffer_end > 400000) {
      state.PauseTiming();
      e.store.ebuffer_end = 0;
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_WrapAndJustifyParagraph)->Unit(benchmark::kMicrosecond);

void BM_AmountFormatting(benchmark::State& state) {
  kerv::Text<1000> text;
  kerv::NumberState numbers;
  for (auto _ : state) {
    // The calls work on the buffer itself, so the input is set again each round. Otherwise later
    // rounds would time whatever the last call had left.
    text.set("$1,234,567.891");
    kerv::normalize_number(text.ref(), text.d, 2, true);
    kerv::group_thousands(text.ref(), 2, numbers.w);
    benchmark::DoNotOptimize(text.d[0]);
    text.set("1234567.89");
    kerv::amount_in_words(text.ref());
    benchmark::DoNotOptimize(text.d[0]);
  }
}
BENCHMARK(BM_AmountFormatting);

}  // namespace

BENCHMARK_MAIN();
