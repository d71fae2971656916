// The ten kerv-hp2 documents of the reference corpus, beside the source tree in
// ../shared/render-reference, against the reference images of their sheets at 100 dpi: the
// same number and size of sheets, ink boxes within 4 pixels, and the ink in 10-pixel cells
// overlapping by at least 0.85 (shared cells over cells inked in either image).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "render/builds.h"
#include "render/composer.h"
#include "render/painter.h"
#include "tests/render/page_image.h"
#include "tests/support/run.h"

namespace {

const std::string kCorpus = std::string(ORBA_SOURCE_DIR) + "/../shared/render-reference";

constexpr int kBoxSlack = 4;   // pixels
constexpr int kCell = 10;      // pixels
constexpr double kLeastOverlap = 0.85;
// A pixel darker than kInk is ink (every black pixel of the 1-bit references). A cell also
// holds ink when half its pixels are darker than kShade: our 8-bit images show shading as
// gray where the printer prints dots, and the faint edges of glyphs cover less than that.
constexpr int kInk = 128;
constexpr int kShade = 250;

struct Document {
  const char* name;
  // The overlap this document reaches at least, where it stays below kLeastOverlap, and why.
  double overlap = kLeastOverlap;
  const char* why = "";
};

const Document kDocuments[] = {
    {"textform"}, {"addendum"}, {"lpi8"}, {"hleft"}, {"vbottom"},
    {"hright"},   {"rules"},    {"fonts"}, {"formfeeds"},
    // Sheet 1 holds two short lines only, every character where the printer puts it: the ends
    // of the stand-in face's glyphs fall into other cells than the printer's own face's do,
    // and with so few cells that weighs.
    {"pagesize", 0.75, "glyph shapes: the stand-in face is not the printer's"},
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A sheet's ink: its box (corners included) and the cells that hold some.
struct Ink {
  int width = 0, height = 0;
  bool any = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::vector<bool> cells;
};

Ink ink_of(const orba_test::PageImage& img) {
  Ink k;
  k.width = img.width();
  k.height = img.height();
  const int cw = (k.width + kCell - 1) / kCell, ch = (k.height + kCell - 1) / kCell;
  k.cells.assign(static_cast<std::size_t>(cw * ch), false);
  std::vector<int> shaded(k.cells.size(), 0);
  for (int y = 0; y < k.height; ++y)
    for (int x = 0; x < k.width; ++x) {
      const std::size_t cell = static_cast<std::size_t>((y / kCell) * cw + x / kCell);
      const int g = img.gray(x, y);
      if (g < kShade && ++shaded[cell] == kCell * kCell / 2) k.cells[cell] = true;
      if (g >= kInk) continue;
      if (!k.any) {
        k.x0 = k.x1 = x;
        k.y0 = k.y1 = y;
        k.any = true;
      }
      k.x0 = std::min(k.x0, x);
      k.x1 = std::max(k.x1, x);
      k.y0 = std::min(k.y0, y);
      k.y1 = std::max(k.y1, y);
      k.cells[cell] = true;
    }
  return k;
}

double overlap(const Ink& a, const Ink& b) {
  std::size_t both = 0, either = 0;
  for (std::size_t i = 0; i < a.cells.size() && i < b.cells.size(); ++i) {
    both += a.cells[i] && b.cells[i];
    either += a.cells[i] || b.cells[i];
  }
  return either == 0 ? 1 : static_cast<double>(both) / static_cast<double>(either);
}

// The sheets of NAME.json: "size": [w, h] and "bbox": [x0, y0, x1, y1] or null.
struct RefSheet {
  int width, height;
  bool any;
  int box[4];
};
std::vector<RefSheet> ref_sheets(const std::string& json) {
  std::vector<RefSheet> out;
  const std::regex sheet(
      R"re("size":\s*\[(\d+),\s*(\d+)\],\s*"bbox":\s*(null|\[(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\]))re");
  for (std::sregex_iterator m(json.begin(), json.end(), sheet), end; m != end; ++m) {
    RefSheet r{std::stoi((*m)[1]), std::stoi((*m)[2]), (*m)[3] != "null", {}};
    if (r.any)
      for (int i = 0; i < 4; ++i) r.box[i] = std::stoi((*m)[4 + i]);
    out.push_back(r);
  }
  return out;
}

void PrintTo(const Document& d, std::ostream* os) { *os << d.name; }

class ReferenceCorpus : public testing::TestWithParam<Document> {};

TEST_P(ReferenceCorpus, SheetsMatchTheReferenceImages) {
  const Document& doc = GetParam();
  const std::string dir = kCorpus + "/" + doc.name + "/";
  const std::string bytes = read_file(dir + doc.name + ".HP2");
  ASSERT_FALSE(bytes.empty()) << "the reference corpus is missing: " << dir << doc.name
                              << ".HP2 cannot be read (it lives beside the source tree, in "
                              << kCorpus << ")";
  const std::vector<RefSheet> refs = ref_sheets(read_file(dir + doc.name + ".json"));
  ASSERT_FALSE(refs.empty()) << dir << doc.name << ".json holds no sheets";

  const orba_render::RenderBuild& hp2 = orba_render::build_hp2();
  const orba_render::DecodeResult r = orba_render::decode(bytes, hp2, {orba_render::Paper::letter});
  EXPECT_EQ(0u, r.unknown_count);
  ASSERT_EQ(refs.size(), r.list.pages.size());
  orba_test::TempDir tmp;
  std::vector<std::string> written;
  std::string error;
  ASSERT_TRUE(orba_render::write_pngs(r.list, hp2, 100, tmp.file("sheet"), written, error)) << error;

  for (std::size_t i = 0; i < refs.size(); ++i) {
    char ref_name[32];
    std::snprintf(ref_name, sizeof ref_name, "ref-%03zu.png", i + 1);
    const orba_test::PageImage ref_img(dir + ref_name);
    const orba_test::PageImage ours_img(written[i]);
    ASSERT_TRUE(ref_img.ok()) << dir << ref_name;
    ASSERT_TRUE(ours_img.ok()) << written[i];
    const Ink ref = ink_of(ref_img), ours = ink_of(ours_img);
    const std::string where = std::string(doc.name) + " sheet " + std::to_string(i + 1);
    EXPECT_EQ(refs[i].width, ours.width) << where;
    EXPECT_EQ(refs[i].height, ours.height) << where;
    // The image and its listed box agree, so the comparison reads the corpus as it is meant.
    EXPECT_EQ(refs[i].any, ref.any) << where;
    if (refs[i].any && ref.any) {
      EXPECT_EQ((std::vector<int>(refs[i].box, refs[i].box + 4)),
                (std::vector<int>{ref.x0, ref.y0, ref.x1, ref.y1}))
          << where << ": the image and the json differ";
    }
    ASSERT_EQ(ref.any, ours.any) << where << ": ink on one sheet only";
    if (!ref.any) continue;
    const int dx0 = ours.x0 - ref.x0, dy0 = ours.y0 - ref.y0;
    const int dx1 = ours.x1 - ref.x1, dy1 = ours.y1 - ref.y1;
    EXPECT_TRUE(std::abs(dx0) <= kBoxSlack && std::abs(dy0) <= kBoxSlack &&
                std::abs(dx1) <= kBoxSlack && std::abs(dy1) <= kBoxSlack)
        << where << ": ink box " << ours.x0 << "," << ours.y0 << "-" << ours.x1 << "," << ours.y1
        << ", the reference's " << ref.x0 << "," << ref.y0 << "-" << ref.x1 << "," << ref.y1;
    const double o = overlap(ref, ours);
    EXPECT_GE(o, doc.overlap) << where << ": ink cells overlap " << o << (*doc.why ? "; " : "")
                              << doc.why;
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, ReferenceCorpus, testing::ValuesIn(kDocuments),
                         [](const testing::TestParamInfo<Document>& i) { return i.param.name; });

}  // namespace
