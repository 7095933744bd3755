#pragma once

// Command identifiers the view manager refers to by name. Every other command of the manager is
// known by its number in the data tables (tool modes, enabling rules, start commands).
namespace NaViewCmd {
inline constexpr unsigned DefaultTool = 32899;
inline constexpr unsigned SelectFigures = 32789;
inline constexpr unsigned SelectParts = 33017;
inline constexpr unsigned ClearSelection = 32790;
inline constexpr unsigned SelectAll = 32794;
inline constexpr unsigned InvertSelection = 32860;
inline constexpr unsigned FigureAttributes = 32858;
inline constexpr unsigned SceneInformation = 32799;
inline constexpr unsigned ToggleLayout = 33240;
inline constexpr unsigned CopyEditScreen = 33003;
inline constexpr unsigned FitToSelection = 32835;
inline constexpr unsigned Fit = 32824;
inline constexpr unsigned TopView = 33092;
inline constexpr unsigned FrontView = 33090;
inline constexpr unsigned SideView = 33091;
}  // namespace NaViewCmd
