#pragma once

// The calls into the Publisher server, by dispatch id, with the kinds and
// argument types the server expects. Each fails with the server's error, or
// with our own when the answer has the wrong type.

#include "platform/Automation.h"
#include "platform/automation/PublisherIds.h"

#include <QString>

#include <memory>

namespace publisher {

using platform::Dispatch;
using platform::DispatchResult;

// Opens `path` read-only, not added to the recent files, save option 3, and
// returns the document the call answers with.
DispatchResult<std::shared_ptr<Dispatch>> OpenDoc(Dispatch &application, const QString &path);
// The document just opened.
DispatchResult<std::shared_ptr<Dispatch>> ActiveDoc(Dispatch &application);
DispatchResult<QString> GetDocPrinter(Dispatch &document);
DispatchResult<void> SetDocPrinter(Dispatch &document, const QString &printer);
// Asks for prints with marked content and a structure tree, for a tagged
// PDF (a member of our own server's).
DispatchResult<void> SetDocTagged(Dispatch &document, bool tagged);
DispatchResult<std::shared_ptr<Dispatch>> DocPages(Dispatch &document);
DispatchResult<int32_t> PageCount(Dispatch &pages);
// Prints pages `first` to `last` into `file`: one copy, collated.
DispatchResult<void> PrintRange(Dispatch &document, int32_t first, int32_t last, const QString &file);
DispatchResult<void> CloseDoc(Dispatch &document);
DispatchResult<void> QuitServer(Dispatch &application);

} // namespace publisher
