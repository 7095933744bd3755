#pragma once

// Command identifiers that the shell refers to by name. Every other command is known only by its
// number in the menu, toolbar and accelerator tables (NaMenuTable.h, NaFrameTables.h).
namespace NaCmd {
inline constexpr unsigned FileNew = 57600;
inline constexpr unsigned FileOpen = 57601;
inline constexpr unsigned FileSave = 33049;
inline constexpr unsigned FileSaveAs = 32774;
inline constexpr unsigned FileMruFirst = 57616;
inline constexpr unsigned FileMruLast = 57631;
inline constexpr unsigned EditCopy = 57634;
inline constexpr unsigned EditPaste = 57637;
inline constexpr unsigned AppAbout = 57664;
inline constexpr unsigned AppExit = 57665;
inline constexpr unsigned ContextHelp = 57669;
inline constexpr unsigned HelpFinder = 57670;
inline constexpr unsigned Undo = 32832;
inline constexpr unsigned Redo = 32833;
inline constexpr unsigned UndoList = 33587;
inline constexpr unsigned RepeatLastCommand = 33208;
inline constexpr unsigned DeleteSelected = 32814;
inline constexpr unsigned Show3DCursor = 32905;
inline constexpr unsigned HelpContents = 33136;
inline constexpr unsigned EnvironmentSettings = 33150;
inline constexpr unsigned ResetAllSettings = 33061;
inline constexpr unsigned Customize = 135;
inline constexpr unsigned SysCommandInternal = 65516;

// Toolbar show/hide toggles.
inline constexpr unsigned ToggleMainToolBar = 32856;
inline constexpr unsigned ToggleUtilityToolBar = 32857;
inline constexpr unsigned ToggleAddFigureToolBar = 32941;
inline constexpr unsigned Toggle3DCursorToolBar = 32942;
inline constexpr unsigned Toggle3DPointToolBar = 32944;
inline constexpr unsigned ToggleMoveToolBar = 32947;
inline constexpr unsigned ToggleRotateToolBar = 32948;
inline constexpr unsigned ToggleHistoryBar = 33159;

// Command plug-ins occupy this range; command PluginFirst + i runs plug-in i.
inline constexpr unsigned PluginFirst = 20000;
inline constexpr unsigned PluginLast = 21000;

// The framework's idle prompt of the status bar.
inline constexpr unsigned IdleMessage = 57345;
}  // namespace NaCmd
