#pragma once

// Command ids of the main window, shared by the toolbar, the menus and the
// tooltip table; the handlers are routed by these numbers.
namespace cmd {
constexpr int None = 0;          // a toolbar separator
constexpr int AboutBox = 16;     // the About entry of the list's menu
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

// Texts of the string table that are not tooltips (those go by command id).
namespace textid {
constexpr int About = 101;     // the About entry of the list's menu
constexpr int Notice = 102;    // status pane 0
constexpr int Files = 103;     // status pane 1
constexpr int Converted = 104; // status pane 2
} // namespace textid
