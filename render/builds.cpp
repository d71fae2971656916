/*
 * Turns each build's font tables into a RenderBuild, in which font selections can be looked up.
 * make_build reads from each selection string the spacing, weight, slant and width it asks for,
 * then files the string in a byte tree and marks its second byte as a quick filter.
 * selection_in_tree walks that tree to find the font selected at a position. guess_build chooses a
 * build for bytes of unknown origin by counting the same strings in them.
 */
#include "render/builds.h"

#include <cctype>
#include <string>

#include "render/iso6429_syntax.h"
#include "render/pcl_syntax.h"

namespace orba_render {

namespace {

// A Canon selection string: spacing (SHS ?0 is proportional), weight and slant (SGR), the
// width scale (GSM height;width) and the spacing mode (?8h fixed, ?8l proportional).
void read_canon_selection(PrinterFont& f) {
  const std::string_view s = f.selection;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c != 0x9B && c != 0x1B) {
      ++i;
      continue;
    }
    // CSI comes as the byte 0x9B or as ESC [; another escape, such as the ESC ( B of the CN2
    // strings, is parsed just for its length.
    const bool csi = c == 0x9B || (i + 1 < s.size() && s[i + 1] == '[');
    const ControlSequence q = csi ? parse_control_sequence(s, i) : parse_escape(s, i);
    i += q.length;
    if (!csi || !q.complete) continue;
    if (q.final == 'K' && q.intermediates == " ") {
      f.proportional = q.params == "?0";
    } else if (q.final == 'B' && q.intermediates == " ") {
      // The order is height;width, so "100;200 B" gives 200 / 100 = 2, a double-width font. A
      // missing or zero height leaves the scale as it was, which also keeps the division from a
      // zero divisor.
      if (auto n = numbers(q.params); n && n->size() == 2 && (*n)[0].value.value_or(0) > 0)
        f.x_scale = static_cast<double>((*n)[1].value.value_or(100)) / *(*n)[0].value;
    } else if (q.final == 'm' && q.intermediates.empty()) {
      if (auto n = numbers(q.params))
        for (std::size_t k = 0; k < n->size(); ++k) {
          const long v = (*n)[k].value.value_or(0);
          if (v == 1) f.bold = true;
          if (v == 22) f.bold = false;
          if (v == 3) f.italic = true;
          if (v == 23) f.italic = false;
        }
    } else if ((q.final == 'h' || q.final == 'l') && q.params == "?8") {
      f.canon_fixed_mode = q.final == 'h' ? 1 : -1;
    }
  }
}

// A PCL selection string: ESC (s with spacing p (1 proportional), style s (1 italic) and
// stroke weight b (above 0 bold).
void read_pcl_selection(PrinterFont& f) {
  const std::string_view s = f.selection;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] != 0x1B) {
      ++i;
      continue;
    }
    const PclEscape e = parse_pcl_escape(s, i);
    i += e.length;
    // Only the ESC (s group describes the typeface; in the HP2 strings &l0O and (0U come first and
    // are passed over. From s1p25.00h12.00v0s3b242T the p, s and b values 1, 0 and 3 mean
    // proportional, upright and bold.
    if (e.parameterized != '(' || e.group != 's') continue;
    for (const PclParam& p : e.params) {
      if (p.letter == 'P') f.proportional = p.value == 1;
      if (p.letter == 'S') f.italic = p.value == 1;
      if (p.letter == 'B') f.bold = p.value > 0;
    }
  }
}

// The child of `node` for byte c, or -1.
int child_of(const std::vector<SelectionNode>& tree, int node, unsigned char c) {
  for (int k = tree[static_cast<std::size_t>(node)].child; k >= 0;
       k = tree[static_cast<std::size_t>(k)].next)
    if (tree[static_cast<std::size_t>(k)].byte == c) return k;
  return -1;
}

// Adds font p's selection string; of strings alike, the lowest font number keeps the end.
void add_selection(std::vector<SelectionNode>& tree, std::string_view sel, int p) {
  int node = 0;
  for (char ch : sel) {
    const unsigned char c = static_cast<unsigned char>(ch);
    int k = child_of(tree, node, c);
    if (k < 0) {
      k = static_cast<int>(tree.size());
      // Nodes are linked by index, not by pointer, because push_back may move the whole vector.
      // The new node goes to the front of its parent's child list.
      SelectionNode added{c};
      added.next = tree[static_cast<std::size_t>(node)].child;
      tree.push_back(added);
      tree[static_cast<std::size_t>(node)].child = k;
    }
    node = k;
  }
  // The root never gets a font, so an empty selection string matches nowhere.
  if (node > 0 && tree[static_cast<std::size_t>(node)].font < 0)
    tree[static_cast<std::size_t>(node)].font = p;
}

RenderBuild make_build(const char* name, Language lang, const kerv::BuildProfile& profile) {
  // The build keeps a reference to the profile and pointers into its tables, so both must outlive
  // it.
  RenderBuild b{name, lang, profile, {}, {SelectionNode{0}}};
  const kerv::FontSet& set = profile.fonts;
  for (int p = 0; p < set.count; ++p) {
    // The descriptor's proportional flag is just the starting value. Physical 9 of CN2 has 0
    // there, but its string holds ?0 K, so it ends up proportional.
    PrinterFont f{set.selection[p], set.widths[p], set.descriptors[p].default_hmi,
                  set.descriptors[p].proportional != 0};
    if (lang == Language::canon)
      read_canon_selection(f);
    else
      read_pcl_selection(f);
    b.fonts.push_back(f);
    add_selection(b.selections, f.selection, p);
    // All 8II strings start with CSI ?, so '?' is the one byte marked there; CN2 marks '(' and
    // '0'.
    if (f.selection.size() >= 2)
      b.second_bytes[static_cast<unsigned char>(f.selection[1])] = true;
    else if (!f.selection.empty())
      b.second_bytes.fill(true);
  }
  return b;
}

std::size_t occurrences(std::string_view bytes, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find(what); at != std::string_view::npos;
       at = bytes.find(what, at + what.size()))
    ++n;
  return n;
}

}  // namespace

const RenderBuild& build_8ii() {
  static const RenderBuild b = make_build("8ii", Language::canon, kerv::profile_8ii());
  return b;
}
const RenderBuild& build_cn2() {
  static const RenderBuild b = make_build("cn2", Language::canon, kerv::profile_cn2());
  return b;
}
const RenderBuild& build_hp2() {
  static const RenderBuild b = make_build("hp2", Language::pcl, kerv::profile_hp2());
  return b;
}

int selection_in_tree(const RenderBuild& b, std::string_view s, std::size_t at,
                      std::size_t& length) {
  int found = -1;
  length = 0;
  int node = 0;
  for (std::size_t i = at; i < s.size(); ++i) {
    node = child_of(b.selections, node, static_cast<unsigned char>(s[i]));
    if (node < 0) break;
    // The walk goes on after a match, since a longer string may share this prefix; the last match
    // found wins.
    if (const int font = b.selections[static_cast<std::size_t>(node)].font; font >= 0) {
      found = font;
      length = i + 1 - at;
    }
  }
  return found;
}

const RenderBuild* find_build(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only the build asked for is made.
  if (lower == "8ii") return &build_8ii();
  if (lower == "cn2") return &build_cn2();
  if (lower == "hp2") return &build_hp2();
  return nullptr;
}

BuildGuess guess_build(std::string_view bytes) {
  const RenderBuild* best = nullptr;
  std::size_t best_count = 0;
  for (const RenderBuild* b : {&build_8ii(), &build_cn2(), &build_hp2()}) {
    std::size_t n = 0;
    for (const PrinterFont& f : b->fonts) n += occurrences(bytes, f.selection);
    // A tie keeps the earlier build, in the order 8ii, cn2, hp2.
    if (n > best_count) {
      best = b;
      best_count = n;
    }
  }
  if (best)
    return {best, std::string(best->language == Language::pcl ? "PCL" : "Canon") +
                      " sequences with the font selections of the " + best->name + " build"};
  // Without a known selection, the sequence openings decide: 5 Canon against 3 PCL gives 8ii,
  // while 3 against 3 gives hp2.
  const std::size_t canon = occurrences(bytes, "\x9B") + occurrences(bytes, "\x1B[");
  const std::size_t pcl = occurrences(bytes, "\x1B*") + occurrences(bytes, "\x1B&");
  if (canon > pcl) return {&build_8ii(), "Canon sequences, no font selection of any build"};
  if (pcl > 0) return {&build_hp2(), "PCL sequences, no font selection of any build"};
  return {&build_hp2(), "no printer sequences at all"};
}

}  // namespace orba_render
