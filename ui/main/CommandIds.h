#pragma once

// Command ids of the main window, shared by the toolbar, the menus and the
// tooltip table; the handlers are routed by these numbers.
namespace cmd {
constexpr int None = 0;          // a toolbar separator
constexpr int AboutBox = 16;     // the About entry of the system menu
constexpr int AddFiles = 105;    // "+ Files"
constexpr int Convert = 106;     // "Convert"
constexpr int Options = 107;     // "Options"
constexpr int Help = 108;        // "Help"
constexpr int About = 109;       // "About"
constexpr int Exit = 112;        // "Exit"
constexpr int AddFolder = 113;   // "+ Folder"
constexpr int Log = 115;         // "Log"
constexpr int MenuAddFile = 32795;    // context menu "&Add File"
constexpr int MenuRemoveFile = 32796; // context menu "&Remove File"
} // namespace cmd

// Numbers of the window's parts that other code refers to.
namespace res {
constexpr int MainDialog = 102;     // the main dialog's template
constexpr int ListControl = 1001;   // the list view of the main dialog
constexpr int ListMenu = 183;       // the list's context menu
constexpr int StatusBarId = 59393;  // the platform's status-bar id
constexpr int ToolBarId = 59392;    // the platform's toolbar id
constexpr int StringAbout = 101;    // text of the About entry
constexpr int StringNotice = 102;   // status pane 0
constexpr int StringFiles = 103;    // status pane 1
constexpr int StringConverted = 104; // status pane 2
} // namespace res
