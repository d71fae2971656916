// The program entry: command line, start-up in its fixed order, and the end of the run.
#include "engine/run/startup.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/forms/form_select.h"
#include "engine/forms/strings_file.h"
#include "engine/layout/pzones.h"
#include "engine/print/printer.h"
#include "engine/run/messages.h"
#include "engine/run/pages.h"
#include "platform/files.h"
#include "platform/help.h"
#include "platform/signals.h"

namespace kerv {

namespace {

template <typename T>
void allocate(Engine& e, std::unique_ptr<T>& slot, const char* failure) {
  slot.reset(new (std::nothrow) T);
  if (!slot) fatal_error(e, "%s", failure);
  slot->clear();
  slot->arm();
}

bool is_nul_name(const char* name) { return strcasecmp(name, "NUL") == 0; }

// The spill file name: the strings file name with its last character replaced by '$',
// or KERV.TMP for the strings file NUL.
void set_spill_name(Engine& e, const char* strings_name) {
  if (is_nul_name(strings_name)) return;  // stays KERV.TMP
  e.run.BufferFileName.set(strings_name);
  std::size_t n = e.run.BufferFileName.len();
  if (n == 0) return;
  // A strings file whose name already ends in '$' would be its own spill file and be
  // emptied before it is read: such a run spills into KERV.TMP instead.
  if (strings_name[n - 1] == '$' && std::strlen(strings_name) == n) {
    e.run.BufferFileName.set("KERV.TMP");
    return;
  }
  e.run.BufferFileName.d[n - 1] = '$';
}

void set_string_file_ext(Engine& e, const char* strings_name) {
  const char* dot = std::strchr(strings_name, '.');
  e.run.StringFileExt.clear();
  if (dot) e.run.StringFileExt.append(dot + 1, strnlen(dot + 1, 3));
}

int run(Engine& e, int argc, const char* const* argv) {
  arm_static_guards(e);
  if (argc < 2) {
    std::printf("KERV version : %s\nPrinter : %s\n%s\n", kVersionTag, e.profile.printer_name,
                e.profile.font_list);
    std::fflush(stdout);
    return 255;
  }
  if (argc < 4) {
    format_message(e, "Syntax: KERV&LTYPE& (stringsfile) (fg) (bg) <outdev>");
    show_message(e, e.run.ErrorMessage.d, true);
    return 255;
  }
  // An Outdev name that does not fit would name another file: refuse it.
  const char* outdev = argc >= 5 ? argv[4] : "CON";
  if (std::strlen(outdev) >= decltype(e.run.OutdevName)::capacity) {
    format_message(e, "Outdev name too long: %.50s", outdev);
    show_message(e, e.run.ErrorMessage.d, true);
    return 255;
  }
  // So would a strings file name that does not fit: its spill file would go elsewhere.
  if (std::strlen(argv[1]) >= decltype(e.run.BufferFileName)::capacity)
    fatal_error(e, "Strings file name too long: %.50s", argv[1]);
  e.run.OutdevName.set(outdev);
  e.run.argv0.set(argv[0]);
  e.run.argv5.set(argc >= 6 ? argv[5] : "");
  set_string_file_ext(e, argv[1]);
  set_spill_name(e, argv[1]);
  e.run.reverse_order = e.run.argv5.d[0] == 'I' || e.run.argv5.d[0] == 'i';
  e.run.extra_trays =
      e.run.argv5.d[0] != 0 && (e.run.argv5.d[1] == 'T' || e.run.argv5.d[1] == 't');
  e.printer.h_abs_shift = e.backend.h_abs_shift(e.run.argv5.d);

  // Pre-check: nothing to print when neither form exists. What it finds is used again when
  // the forms are processed, so that no name is looked for twice. The no-form line names
  // every name it tried, the background's first.
  Text<81> background, foreground;
  bool foreground_found = false;
  e.run.forms_tried.clear();
  const CurrentNames here;
  background.set(find_form(e, "BG", argv[3], e.run.Pfilename.ref(), &here));
  if (background.empty()) {
    foreground.set(find_form(e, "FG", argv[2], e.run.Pfilename.ref(), &here));
    if (foreground.empty()) {
      report_no_form(e.run.forms_tried);
      return 0;
    }
    foreground_found = true;
  }

  allocate_buffers(e);
  if (!ebuffer_open_spill(e))
    fatal_error(e, "Can't open ebuffer disk file >%s<: %s.", e.run.BufferFileName.d,
                std::strerror(e.store.open_error));
  e.store.spill_slot = orba::add_cleanup_file_at(e.store.spill_dir->fd(), e.store.spill_name.c_str());
  ebuffer_init(e, ebufram_paragraphs(std::getenv("EBUFRAM")));

  read_strings_file(e, argv[1]);
  printer_defaults(e);
  if (std::strcmp(argv[2], "0") == 0 || std::strcmp(argv[3], "0") == 0)
    e.pages.auto_formfeed = false;

  e.run.Pfilename.set(background.d);
  process_form(e, "BG", e.run.Pfilename.d);
  e.run.page_start_vpos = e.line.vpos;
  e.run.page_start_hpos = e.line.hpos;
  if (foreground_found) e.run.Pfilename.set(foreground.d);
  e.run.forms_tried.clear();
  process_form(e, "FG",
               foreground_found ? e.run.Pfilename.d
                                : find_form(e, "FG", argv[2], e.run.Pfilename.ref()));

  open_outdev(e);
  send_pages(e);
  end_run(e, 0);
}

}  // namespace

void arm_static_guards(Engine& e) {
  RunState& r = e.run;
  for (auto* g : {&r.argv0.guard, &r.argv5.guard, &r.StringFileExt.guard, &r.Pfilename.guard,
                  &r.ErrorMessage.guard, &r.Testfilename.guard, &r.BufferFileName.guard,
                  &e.forms.LabelString.guard, &r.OutdevName.guard, &e.numbers.w.guard})
    *g = kGuardByte;
  PageEntry& pg = e.pages.PagePointers[kPages];
  pg.top = pg.bottom = kGuardByte;
  pg.header_top = pg.header_bottom = nullptr;
  pg.pagetype = kGuardByte;
  e.strings.FieldStrings[kFieldStrings] = nullptr;
  e.forms.sp[kArgs] = nullptr;
  e.forms.np[kArgs] = kGuardByte;
  e.line.saved[10].vpos = kGuardByte;
  e.line.saved[10].hpos = kGuardByte;
  arm_zone_guards(e.zones);
}

void allocate_buffers(Engine& e) {
  init_pzones(e.zones);
  allocate(e, e.buf.LineBuffer, "Can't allocate LineBuffer.");
  allocate(e, e.buf.ReadLineBuffer, "Can't allocate ReadLineBuffer.");
  allocate(e, e.buf.FuncBuffer, "Can't allocate Function Work Buffer.");
  allocate(e, e.buf.AlignBuffer, "Can't allocate Alignment Code Buffer.");
  e.line.align_ready = false;
  allocate(e, e.buf.ContinuedHeaderBuffer, "Can't allocate Header Text Buffer.");
  allocate(e, e.buf.CurrentHeaderBuffer, "Can't allocate Current Header Text Buffer.");
  allocate(e, e.buf.WrapBuffer, "Can't allocate Work Buffer.");
  e.store.ebuffer_end = 0;
  init_page_table(e);
  e.line.line_width = 0;
}

int run_kerv(const BuildProfile& profile, const std::vector<std::string>& args,
             orba::Console& console, bool stdout_closed, Diagnostics* diag) {
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  auto e = std::make_unique<Engine>(profile, console);
  e->run.stdout_closed = stdout_closed;
  e->diag = diag;
  try {
    return run(*e, static_cast<int>(argv.size()), argv.data());
  } catch (const RunEnd& end) {
    return end.code;
  }
}

namespace {

// The usage and the main settings of one build, as --help prints them: the program, the
// printer, the printer-ready extension three times, the options, the program.
constexpr const char* kHelpFormat =
    "usage: %s STRINGS FG BG [OUTDEV] [OPTIONS]\n"
    "  Prints one document for the %s: the values of the strings\n"
    "  file STRINGS (NUL for none) in the foreground form FG over the background form BG.\n"
    "  FG, BG   a number n: CFGn%s, CFGn.KVF, FGn%s, FGn.KVF (BG... for the\n"
    "           background); a name: NAME%s, NAME.KVF, NAME.TXT, or as it is with an\n"
    "           extension. 0 also turns the form feed after each page off\n"
    "  OUTDEV   where the pages go (default CON, standard output): a file, appended to;\n"
    "           NUL; PRN, LPT1-3, AUX, COM1-4 through the setting ORBA_<NAME>\n"
    "  OPTIONS  I as the first letter: the pages in reverse order; %s"
    "Settings:\n"
    "  ORBA_DRIVE_X           the directory drive X: stands for\n"
    "  ORBA_PRN, ORBA_LPT1... a path, or |command to pipe into (\"|lp -o raw\")\n"
    "  EBUFRAM, SCANTO        paragraphs of memory for the page store; the KVF header's end\n"
    "  ORBA_CONSOLE=headless  no terminal: messages on standard error, keys from ORBA_KEYS\n"
    "Exit codes: 0 done, 112 stopped with P and Y, 255 banner, syntax message or error.\n"
    "Without arguments %s prints its banner. man kerv says more.\n";

// --help or --version as the one word: answered (0), else -1. Kept out of the way of the runs.
[[gnu::cold]] [[gnu::noinline]] int answer_help_or_version(const BuildProfile& p, int argc,
                                                           char** argv) {
  char program[16];
  std::snprintf(program, sizeof program, "kerv-%s", p.ext_name);
  for (char* c = program; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  const char* options = std::strcmp(p.ext_name, "HP2") == 0
                            ? "3 as the first letter:\n"
                              "           every absolute horizontal move 25 dots further left\n"
                            : "T as the second\n"
                              "           letter: trays 2 to 4\n";
  char help[2048];
  const int n = std::snprintf(help, sizeof help, kHelpFormat, program, p.printer_name,
                              p.ready_ext, p.ready_ext, p.ready_ext, options, program);
  const std::size_t len = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), sizeof help - 1);
  return orba::answer_help_or_version(argc, argv, program, std::string_view(help, len));
}

}  // namespace

int kerv_main(const BuildProfile& profile, int argc, char** argv) {
  // Only a lone word can be --help or --version.
  if (argc == 2) {
    if (const int code = answer_help_or_version(profile, argc, argv); code >= 0) return code;
  }
  // Before any file is opened: none may take the place of standard output or error.
  const unsigned closed = orba::reserve_standard_descriptors();
  // A write beyond a file-size limit or into a closed pipe fails and is reported, instead
  // of ending the process unannounced.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  auto console = orba::open_console(orba::ConsoleUse::MessageRow);
  if (!console) {
    std::fprintf(stderr, "kerv: no console\n");
    return 255;
  }
  std::vector<std::string> args(argv, argv + argc);
  int code = run_kerv(profile, args, *console, (closed & 2) != 0);
  std::fflush(stdout);
  console->restore();
  return code;
}

}  // namespace kerv
