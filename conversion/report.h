#pragma once

#include "conversion/text_area.h"

// Every report line after the first starts with one space.
constexpr char kLineBreak[] = "\r\n ";
constexpr char kParagraphBreak[] = "\r\n \r\n ";

// The head is a constant; this bounds it for sizing the report.
constexpr std::size_t kReportHeadMax = 256;

// Title, credits and build date, ending in a paragraph break: the log pane at
// start-up and the start of every report.
const char* BuildReportHead();
