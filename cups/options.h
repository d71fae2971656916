// The job options the filter reads from CUPS's option string: orba-build=8ii|cn2|hp2, and
// the paper from media (or PageSize, as a PPD names it), else the queue's PPD default.
#pragma once
#include <string>

#include "cups/printout.h"

namespace orba_cups {

struct JobOptions {
  std::string build;                // empty: recognised from the bytes
  Media media = Media::document;
  std::string ignored_media;        // a media value that names no sheet the filter knows
};

// ppd_text: the queue's PPD (empty when it has none), for its *DefaultPageSize.
JobOptions read_job_options(const char* option_string, const std::string& ppd_text = "");

// The value of the PPD's "*DefaultPageSize: X" line, or empty.
std::string ppd_default_page_size(const std::string& ppd_text);

// The sheet a media value names (A4, Letter, Legal, iso_a4_210x297mm, na_letter_8.5x11in,
// na_legal_8.5x14in, in any case), or Media::document when none; a list separated by commas
// (A4,tray-1) names the first sheet in it.
Media media_named(const std::string& value);

}  // namespace orba_cups
