#include "engine/PublisherCalls.h"

#include "base/ProductNames.h"

namespace publisher {

using platform::DispatchError;
using platform::InvokeKind;
using platform::Variant;

namespace {

DispatchError wrongType(const char *what)
{
    DispatchError error;
    error.hresult = static_cast<int32_t>(0x80020005u); // DISP_E_TYPEMISMATCH
    error.source = QString::fromLatin1(names::kProgram);
    error.description = QStringLiteral("The server answered %1 with a value of the wrong type.").arg(QLatin1String(what));
    return error;
}

DispatchResult<std::shared_ptr<Dispatch>> getObject(Dispatch &on, int32_t id, const char *what)
{
    DispatchResult<Variant> v = on.Invoke(id, InvokeKind::PropertyGet, {});
    if (!v) return v.error();
    if (v->type != Variant::Type::Object || !v->object) return wrongType(what);
    return std::move(v->object);
}

DispatchResult<void> call(Dispatch &on, int32_t id, InvokeKind kind, const std::vector<Variant> &args)
{
    DispatchResult<Variant> v = on.Invoke(id, kind, args);
    if (!v) return v.error();
    return {};
}

} // namespace

DispatchResult<std::shared_ptr<Dispatch>> OpenDoc(Dispatch &application, const QString &path)
{
    DispatchResult<Variant> v = application.Invoke(
        dispid::OpenDoc, InvokeKind::Method,
        {Variant::fromText(path), Variant::fromBool(true), Variant::fromBool(false), Variant::fromInt(3)});
    if (!v) return v.error();
    return std::move(v->object); // not used, but kept until the document is done with
}

DispatchResult<std::shared_ptr<Dispatch>> ActiveDoc(Dispatch &application)
{
    return getObject(application, dispid::ActiveDoc, "ActiveDoc");
}

DispatchResult<QString> GetDocPrinter(Dispatch &document)
{
    DispatchResult<Variant> v = document.Invoke(dispid::DocPrinter, InvokeKind::PropertyGet, {});
    if (!v) return v.error();
    if (v->type != Variant::Type::BStr) return wrongType("DocPrinter");
    return v->str;
}

DispatchResult<void> SetDocPrinter(Dispatch &document, const QString &printer)
{
    return call(document, dispid::DocPrinter, InvokeKind::PropertyPut, {Variant::fromText(printer)});
}

DispatchResult<void> SetDocTagged(Dispatch &document, bool tagged)
{
    return call(document, dispid::DocTagged, InvokeKind::PropertyPut, {Variant::fromBool(tagged)});
}

DispatchResult<std::shared_ptr<Dispatch>> DocPages(Dispatch &document)
{
    return getObject(document, dispid::DocPages, "DocPages");
}

DispatchResult<int32_t> PageCount(Dispatch &pages)
{
    DispatchResult<Variant> v = pages.Invoke(dispid::PageCount, InvokeKind::PropertyGet, {});
    if (!v) return v.error();
    if (v->type != Variant::Type::I4) return wrongType("PageCount");
    return v->i4;
}

DispatchResult<void> PrintRange(Dispatch &document, int32_t first, int32_t last, const QString &file)
{
    return call(document, dispid::PrintRange, InvokeKind::Method,
                {Variant::fromInt(first), Variant::fromInt(last), Variant::fromText(file), Variant::fromInt(1),
                 Variant::fromBool(true)});
}

DispatchResult<void> CloseDoc(Dispatch &document)
{
    return call(document, dispid::CloseDoc, InvokeKind::Method, {});
}

DispatchResult<void> QuitServer(Dispatch &application)
{
    return call(application, dispid::QuitServer, InvokeKind::Method, {});
}

} // namespace publisher
