#include "engine/PublisherCalls.h"

namespace publisher {

using platform::InvokeKind;
using platform::Variant;

namespace {

bool wrongType(DispatchError *error, const char *what)
{
    if (error) {
        *error = {};
        error->hresult = static_cast<int32_t>(0x80020005u); // DISP_E_TYPEMISMATCH
        error->source = QStringLiteral("tessal");
        error->description = QStringLiteral("The server answered %1 with a value of the wrong type.")
                                 .arg(QLatin1String(what));
    }
    return false;
}

bool getObject(Dispatch &on, int32_t id, std::shared_ptr<Dispatch> &out, DispatchError *error,
               const char *what)
{
    Variant v;
    if (!on.Invoke(id, InvokeKind::PropertyGet, {}, &v, error)) return false;
    if (v.type != Variant::Type::Object || !v.object) return wrongType(error, what);
    out = std::move(v.object);
    return true;
}

} // namespace

bool OpenDoc(Dispatch &application, const QString &path, std::shared_ptr<Dispatch> &opened,
             DispatchError *error)
{
    Variant v;
    if (!application.Invoke(dispid::OpenDoc, InvokeKind::Method,
                            {Variant::fromText(path), Variant::fromBool(true), Variant::fromBool(false),
                             Variant::fromInt(3)},
                            &v, error))
        return false;
    opened = v.object; // not used, but kept until the document is done with
    return true;
}

bool ActiveDoc(Dispatch &application, std::shared_ptr<Dispatch> &document, DispatchError *error)
{
    return getObject(application, dispid::ActiveDoc, document, error, "ActiveDoc");
}

bool GetDocPrinter(Dispatch &document, QString &printer, DispatchError *error)
{
    Variant v;
    if (!document.Invoke(dispid::DocPrinter, InvokeKind::PropertyGet, {}, &v, error)) return false;
    if (v.type != Variant::Type::BStr) return wrongType(error, "DocPrinter");
    printer = v.str;
    return true;
}

bool SetDocPrinter(Dispatch &document, const QString &printer, DispatchError *error)
{
    return document.Invoke(dispid::DocPrinter, InvokeKind::PropertyPut, {Variant::fromText(printer)},
                           nullptr, error);
}

bool DocPages(Dispatch &document, std::shared_ptr<Dispatch> &pages, DispatchError *error)
{
    return getObject(document, dispid::DocPages, pages, error, "DocPages");
}

bool PageCount(Dispatch &pages, int32_t &count, DispatchError *error)
{
    Variant v;
    if (!pages.Invoke(dispid::PageCount, InvokeKind::PropertyGet, {}, &v, error)) return false;
    if (v.type != Variant::Type::I4) return wrongType(error, "PageCount");
    count = v.i4;
    return true;
}

bool PrintRange(Dispatch &document, int32_t first, int32_t last, const QString &file,
                DispatchError *error)
{
    return document.Invoke(dispid::PrintRange, InvokeKind::Method,
                           {Variant::fromInt(first), Variant::fromInt(last), Variant::fromText(file),
                            Variant::fromInt(1), Variant::fromBool(true)},
                           nullptr, error);
}

bool CloseDoc(Dispatch &document, DispatchError *error)
{
    return document.Invoke(dispid::CloseDoc, InvokeKind::Method, {}, nullptr, error);
}

bool QuitServer(Dispatch &application, DispatchError *error)
{
    return application.Invoke(dispid::QuitServer, InvokeKind::Method, {}, nullptr, error);
}

} // namespace publisher
