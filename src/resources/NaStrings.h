#pragma once

// The string table: texts addressed by resource number. All texts are UTF-8.
namespace NaStrings {

// The text of string-table entry id, or nullptr when there is none.
const char* text(unsigned id);

// The status-bar prompt and tooltip string of a command ("prompt\ntooltip"; either part may be
// missing), or nullptr when the command has none.
const char* commandString(unsigned id);

// String-table entries the shell uses by name.
inline constexpr unsigned KindText = 106;
inline constexpr unsigned KindInteger = 108;
inline constexpr unsigned KindReal = 110;
inline constexpr unsigned RangeMinOnly = 112;
inline constexpr unsigned RangeMaxOnly = 114;
inline constexpr unsigned RangeBoth = 116;
inline constexpr unsigned ContextMenuName = 136;
inline constexpr unsigned MiniViewPane = 138;
inline constexpr unsigned CustomizeText = 659;
inline constexpr unsigned EnvSheetCaption = 61447;

}  // namespace NaStrings
