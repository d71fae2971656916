/*
 * Turns CUPS's option string and the PPD's text into the build and paper for the job. The paper
 * value comes from the first source that has one: media, then PageSize, then the PPD's default
 * page size. That value alone is looked up among the known sheet names; if it names none, the
 * later sources are not tried and the value is kept for the caller to report.
 */
#include "cups/options.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace orba_cups {

namespace {

struct MediaName {
  std::string_view name;
  Media media;
};
// Names are stored in lower case, because media_named lowers each word before comparing.
constexpr MediaName kMediaNames[] = {
    {"a4", Media::a4},         {"iso_a4_210x297mm", Media::a4},
    {"letter", Media::letter}, {"na_letter_8.5x11in", Media::letter},
    {"legal", Media::legal},   {"na_legal_8.5x14in", Media::legal},
};

std::string lower(std::string_view s) {
  std::string out;
  // tolower is defined only for unsigned char values and EOF, so a negative char must be cast
  // first.
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

Media media_named(const std::string& value) {
  std::size_t start = 0;
  // start may equal the size, for an empty value or after a trailing comma. That gives one empty
  // word, which matches nothing, and the next start ends the loop.
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    const std::string word = lower(std::string_view(value).substr(start, end - start));
    for (const MediaName& m : kMediaNames)
      if (word == m.name) return m.media;
    start = end + 1;
  }
  return Media::document;
}

std::string ppd_default_page_size(const std::string& ppd_text) {
  static constexpr std::string_view kKey = "*DefaultPageSize:";
  for (std::size_t at = 0; at < ppd_text.size();) {
    // npos is the largest size, so min makes a last line without a newline end with the text.
    const std::size_t end = std::min(ppd_text.find('\n', at), ppd_text.size());
    std::string_view line = std::string_view(ppd_text).substr(at, end - at);
    if (line.starts_with(kKey)) {
      line.remove_prefix(kKey.size());
      const std::size_t first = line.find_first_not_of(" \t");
      // The carriage return is stripped here for a PPD with CR LF line ends.
      const std::size_t last = line.find_last_not_of(" \t\r");
      return first == std::string_view::npos ? "" : std::string(line.substr(first, last - first + 1));
    }
    at = end + 1;
  }
  return "";
}

JobOptions read_job_options(const char* option_string, const std::string& ppd_text) {
  JobOptions o;
  cups_option_t* options = nullptr;
  const int n = cupsParseOptions(option_string ? option_string : "", 0, &options);
  if (const char* b = cupsGetOption("orba-build", n, options)) o.build = b;
  const char* m = cupsGetOption("media", n, options);
  if (!m) m = cupsGetOption("PageSize", n, options);
  // Copied into a string, as m points into the options freed below.
  const std::string paper = m ? m : ppd_default_page_size(ppd_text);
  if (!paper.empty()) {
    o.media = media_named(paper);
    if (o.media == Media::document) o.ignored_media = paper;
  }
  cupsFreeOptions(n, options);
  return o;
}

}  // namespace orba_cups
