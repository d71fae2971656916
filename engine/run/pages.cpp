// The page table, and the sending of pages to Outdev after both forms are done.
#include "engine/run/pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/blocks.h"
#include "engine/engine.h"
#include "engine/forms/strings_file.h"
#include "engine/layout/output_line.h"
#include "engine/layout/text_insert.h"
#include "engine/print/printer.h"
#include "engine/run/messages.h"
#include "engine/step_path.h"
#include "platform/files.h"

namespace kerv {

void init_page_table(Engine& e) {
  for (int i = 0; i < kPages; ++i) {
    PageEntry& p = e.pages.PagePointers[i];
    p.top = p.bottom = 0;
    p.header_top = p.header_bottom = PageTable::kNoHeader;
    p.pagetype = 0;
  }
  e.pages.PagePointers[0].top = e.store.ebuffer_end;
  e.pages.page_count = 0;
}

std::uint32_t page_top(const Engine& e) { return e.pages.PagePointers[e.pages.page_count].top; }

std::uint32_t first_print(Engine& e, std::uint32_t from, std::uint32_t to) {
  while (from < to && ebuffer_get(e, from) == '\n') ++from;
  return from;
}

bool page_holds_line(Engine& e) {
  const std::uint32_t end = e.store.ebuffer_end;
  for (std::uint32_t p = first_print(e, page_top(e), end); p < end; ++p)
    if (ebuffer_get(e, p) == '\n') return true;
  return false;
}

void end_page(Engine& e, std::uint32_t position) {
  PageTable& t = e.pages;
  PageEntry& cur = t.PagePointers[t.page_count];
  if (cur.top == position && t.page_count != 0) return;  // an empty page is not ended
  // A printer-ready copy keeps its bytes unchanged: no CR is put before its line feeds.
  cur.pagetype = t.ready_page ? 0 : t.page_kind;
  t.ready_page = false;
  cur.bottom = position;
  ++t.page_count;
  if (t.page_count >= kPages) fatal_error(e, "Max of %d pages exceeded.", kPages);
  t.PagePointers[t.page_count].top = position;
  e.line.vpos = e.run.page_start_vpos;
  e.line.hpos = e.run.page_start_hpos;
  e.pag.page_line_count = 0;
  const bool line_empty = e.LineBuffer().empty() && e.WrapBuffer().empty();
  reselect_font(e);
  e.line.only_page_codes = line_empty;
}

void op_page(Engine& e) {
  flush_line(e);
  end_page(e, e.store.ebuffer_end);
}

void op_pageno(Engine& e) {
  snprintf(e.FuncBuffer().d, Text<1000>::capacity, "%d", e.pages.page_count);
  text_out(e, e.FuncBuffer().ref());
}

void op_auto_formfeed_on(Engine& e) { e.pages.auto_formfeed = true; }
void op_auto_formfeed_off(Engine& e) { e.pages.auto_formfeed = false; }

void open_outdev(Engine& e) {
  const char* name = e.run.OutdevName.d;
  // Standard output was closed when the run started: the pages would go nowhere.
  if (e.run.stdout_closed && orba::device_name(name) == "CON")
    fatal_error(e, "Can't open >%s< as Outdev: standard output is closed.", name);
  for (int tries = 0;; ++tries) {
    std::string why;
    e.run.outdev = orba::open_output(name, why);
    if (!e.run.outdev) fatal_error(e, "Can't open >%s< as Outdev: %s.", name, why.c_str());
    // Runs that append to one file take turns: a run's pages are never interleaved with
    // another run's.
    const int fd = e.run.outdev->fd();
    if (fd < 0) return;
    // A spill file is no Outdev: this run's own would wait for its own lock for ever,
    // another run's is removed when that run ends, and the pages with it.
    if (e.store.spill_fd >= 0 && orba::same_file(fd, e.store.spill_fd))
      fatal_error(e, "Can't open >%s< as Outdev: it is this run's spill file.", name);
    if (!orba::lock_file(fd, false)) {
      if (is_spill_name(name))
        fatal_error(e, "Can't open >%s< as Outdev: another run's spill file.", name);
      orba::lock_file(fd, true);
    }
    // The file may have been removed or replaced while we waited: only the file the name
    // still stands for will do.
    if (e.run.outdev->still_named()) return;
    e.run.outdev.reset();
    if (tries == 8) fatal_error(e, "Can't open >%s< as Outdev: it keeps being replaced.", name);
  }
}

namespace {

// Collects the bytes of a line and hands them to Outdev; a failed write is fatal, so that no
// short output is taken for a finished run. The bytes go in blocks of kDrain: as large as
// Outdev's own buffer, so that Outdev writes them as they are instead of copying them again.
constexpr std::size_t kDrain = 16 * 1024;

class PageWriter {
 public:
  explicit PageWriter(Engine& e) : e_(e) {}
  void put(char c) {
    if (n_ == sizeof buf_) drain();
    buf_[n_++] = c;
  }
  // The bytes [b, end), a CR before each line feed when cr. Between two lines, when a key
  // may be waiting (may_stop), the operator may stop: what is written so far stays written.
  void put_lines(const char* b, const char* end, bool cr, bool may_stop) {
    if constexpr (kStepByStep) {
      for (; b < end; ++b) {
        if (*b == '\n') {
          if (may_stop && key_waiting(e_.console)) {
            drain();
            check_stop_key(e_);
          }
          if (cr) put('\r');
        }
        put(*b);
      }
      return;
    }
    char* out = buf_ + n_;
    // The buffer holds 64 bytes and a line end more than a block.
    char* const full = buf_ + kDrain;
    while (b < end) {
      if (out >= full) {
        n_ = static_cast<std::size_t>(out - buf_);
        drain();
        out = buf_;
      }
      std::size_t k;
      if (static_cast<std::size_t>(end - b) >= 64) {
        k = blocks::copy64_to(out, b, '\n');
        out += k;
        if (k == 64) {
          b += k;
          continue;
        }
      } else if (static_cast<std::size_t>(end - b) >= blocks::kSize) {
        k = blocks::copy_to(out, b, '\n');
        out += k;
        if (k == blocks::kSize) {
          b += k;
          continue;
        }
      } else {
        for (k = 0; b + k < end && b[k] != '\n'; ++k) out[k] = b[k];
        out += k;
        if (b + k == end) break;
      }
      b += k + 1;
      if (may_stop && key_waiting(e_.console)) {
        n_ = static_cast<std::size_t>(out - buf_);
        drain();
        check_stop_key(e_);
        out = buf_ + n_;
      }
      if (cr) *out++ = '\r';
      *out++ = '\n';
    }
    n_ = static_cast<std::size_t>(out - buf_);
  }
  void drain() {
    if (n_ && !e_.run.outdev->write(buf_, n_)) failed(e_.run.outdev->error());
    n_ = 0;
  }
  [[noreturn]] void failed(int err) {
    n_ = 0;
    fatal_error(e_, "Can't write to >%s< as Outdev: %s.", e_.run.OutdevName.d, strerror(err));
  }

 private:
  Engine& e_;
  char buf_[kDrain + 64 + 2];
  std::size_t n_ = 0;
};

void send_header(Engine& e, PageWriter& w, int i) {
  const PageEntry& p = e.pages.PagePointers[i];
  w.put_lines(p.header_top, p.header_bottom, p.pagetype == 1, false);
}

void send_content(Engine& e, PageWriter& w, int k) {
  PageEntry& p = e.pages.PagePointers[k];
  if (e.forms.form_kind == 1 && k != 0)
    while (p.top < p.bottom && ebuffer_get(e, p.top) == '\n') ++p.top;
  const bool cr = p.pagetype == 1, may_stop = e.console.may_have_key();
  auto send = [&](const char* b, const char* end) { w.put_lines(b, end, cr, may_stop); };
  if constexpr (kStepByStep) {
    for (std::uint32_t pos = p.top; pos < p.bottom; ++pos) {
      const char c = static_cast<char>(ebuffer_get(e, pos));
      send(&c, &c + 1);
    }
    return;
  }
  // A page in the memory part is sent from there; others are read back in blocks.
  if (const std::uint8_t* in = ebuffer_span(e, p.top, p.bottom - p.top)) {
    const char* b = reinterpret_cast<const char*>(in);
    send(b, b + (p.bottom - p.top));
    return;
  }
  std::uint8_t block[4096];
  for (std::uint32_t pos = p.top; pos < p.bottom;) {
    const std::size_t n = std::min<std::uint32_t>(sizeof block, p.bottom - pos);
    ebuffer_read(e, pos, block, n);
    pos += static_cast<std::uint32_t>(n);
    const char* b = reinterpret_cast<const char*>(block);
    send(b, b + n);
  }
}

}  // namespace

void send_pages(Engine& e) {
  PageWriter w(e);
  int last = e.pages.page_count - 1;
  for (int n = 1; n <= last; ++n) {
    int i = e.run.reverse_order ? last + 1 - n : n;
    send_content(e, w, 0);
    send_header(e, w, i);
    send_content(e, w, i);
    if (e.pages.auto_formfeed) w.put('\f');
  }
  w.drain();
  bool ok = e.run.outdev->close();
  int err = e.run.outdev->error();
  e.run.outdev.reset();
  if (!ok) w.failed(err);
}

}  // namespace kerv
