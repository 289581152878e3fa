#pragma once

// The calls into the Publisher server, by dispatch id, with the kinds and
// argument types the server expects. Each returns false with `error` filled
// when the call fails or answers with a value of the wrong type.

#include "platform/Automation.h"

#include <QString>

#include <memory>

namespace publisher {

using platform::Dispatch;
using platform::DispatchError;

namespace dispid {
inline constexpr int32_t OpenDoc = 38;    // application, method
inline constexpr int32_t ActiveDoc = 1;   // application, get
inline constexpr int32_t QuitServer = 39; // application, method
inline constexpr int32_t DocPrinter = 1;  // document, get and put
inline constexpr int32_t DocPages = 17;   // document, get
inline constexpr int32_t PrintRange = 54; // document, method
inline constexpr int32_t CloseDoc = 48;   // document, method
inline constexpr int32_t PageCount = 3;   // pages, get
} // namespace dispid

// Opens `path` read-only, not added to the recent files, save option 3.
// `opened` receives the document the call returns.
bool OpenDoc(Dispatch &application, const QString &path, std::shared_ptr<Dispatch> &opened,
             DispatchError *error);
// The document just opened.
bool ActiveDoc(Dispatch &application, std::shared_ptr<Dispatch> &document, DispatchError *error);
bool GetDocPrinter(Dispatch &document, QString &printer, DispatchError *error);
bool SetDocPrinter(Dispatch &document, const QString &printer, DispatchError *error);
bool DocPages(Dispatch &document, std::shared_ptr<Dispatch> &pages, DispatchError *error);
bool PageCount(Dispatch &pages, int32_t &count, DispatchError *error);
// Prints pages `first` to `last` into `file`: one copy, collated.
bool PrintRange(Dispatch &document, int32_t first, int32_t last, const QString &file,
                DispatchError *error);
bool CloseDoc(Dispatch &document, DispatchError *error);
bool QuitServer(Dispatch &application, DispatchError *error);

} // namespace publisher
