#pragma once

// Names that the program shares with the world outside it: the product, the
// programs, the printer and automation server it drives, and the places of
// its settings. Each is spelled exactly as outside readers expect it.

namespace names {

// The product as windows and messages name it.
inline constexpr char kProduct[] = "Tessaline";
// The program, as the command line and its messages name it.
inline constexpr char kProgram[] = "tessal";
// The program file's name that a few messages carry as their caption.
inline constexpr char kProgramFile[] = "tessal.exe";

// The virtual printer that turns a document into PostScript.
inline constexpr char kPrinter[] = "Inkwell";
// The automation server that opens and prints Publisher documents.
inline constexpr char kPublisherProgId[] = "Publisher.Application";

// The single-instance guard, and the folder of the dated logs.
inline constexpr char kInstanceName[] = "vellumkit";
// The machine-wide settings key (home page, driver addresses).
inline constexpr char kMachineSettingsKey[] = "Software\\Corvanta\\vellumkit";
// The user's options key.
inline constexpr char kOptionsKey[] = "Software\\Corvanta\\vellumkit\\Option";
// What the window remembers between runs (the folder files were last added
// from), beside the options and not part of them.
inline constexpr char kWindowStateKey[] = "Software\\Corvanta\\vellumkit\\Window";

} // namespace names
