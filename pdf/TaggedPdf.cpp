#include "pdf/TaggedPdf.h"

#include "pdf/FontUnicode.h"
#include "pdf/MarkedContent.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace pdf {

namespace {

constexpr char kUaNamespace[] = "http://www.aiim.org/pdfua/ns/id/";

// Ghostscript 10.0 writes the XMP metadata of an encrypted PDF in the clear
// while the file says it is encrypted (revisions 2 and 3 know no
// unencrypted metadata), so every reader decrypts it into noise: no title,
// no claim. The stream's bytes as they stand in the file are the packet;
// given back to the stream, they are encrypted when the PDF is written.
void repairClearMetadata(QPDF &pdf, const std::string &path)
{
    int revision = 0, permissions = 0;
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!pdf.isEncrypted(revision, permissions) || !metadata.isStream() || !metadata.isIndirect())
        return;
    auto decrypted = metadata.getRawStreamData();
    const std::string seen(reinterpret_cast<const char *>(decrypted->getBuffer()), decrypted->getSize());
    if (seen.rfind("<?xpacket", 0) == 0 || metadata.getDict().hasKey("/Filter"))
        return;
    const auto xref = pdf.getXRefTable();
    const auto entry = xref.find(metadata.getObjGen());
    QPDFObjectHandle length = metadata.getDict().getKey("/Length");
    if (entry == xref.end() || entry->second.getType() != 1 || !length.isInteger() || length.getIntValue() <= 0
        || length.getIntValue() > (16 << 20))
        return;
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(entry->second.getOffset()));
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    size_t at = head.find("stream");
    if (at == std::string::npos)
        return;
    at += 6;
    if (at < head.size() && head[at] == '\r')
        ++at;
    if (at < head.size() && head[at] == '\n')
        ++at;
    std::string raw(static_cast<size_t>(length.getIntValue()), '\0');
    in.clear();
    in.seekg(static_cast<std::streamoff>(entry->second.getOffset()) + static_cast<std::streamoff>(at));
    in.read(raw.data(), static_cast<std::streamsize>(raw.size()));
    if (static_cast<size_t>(in.gcount()) != raw.size() || raw.rfind("<?xpacket", 0) != 0)
        return;
    metadata.replaceStreamData(raw, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

void claimUniversalAccess(QPDF &pdf)
{
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (!metadata.isStream())
        return;
    auto data = metadata.getStreamData(qpdf_dl_generalized);
    const std::string xmp(reinterpret_cast<const char *>(data->getBuffer()), data->getSize());
    const std::string claimed = withUniversalAccessId(xmp);
    if (claimed != xmp)
        metadata.replaceStreamData(claimed, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

} // namespace

bool writeWholeFile(const std::string &path, const unsigned char *data, size_t size, std::string &error)
{
    // The same file, written again through its name: the caller may hold
    // it open under a path of /proc/self/fd.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

std::string withUniversalAccessId(const std::string &xmp)
{
    const size_t end = xmp.rfind("</rdf:RDF>");
    if (end == std::string::npos || xmp.find(kUaNamespace) != std::string::npos)
        return xmp;
    const std::string description = std::string("<rdf:Description rdf:about=\"\" xmlns:pdfuaid=\"") + kUaNamespace
                                    + "\"><pdfuaid:part>1</pdfuaid:part></rdf:Description>\n";
    std::string out = xmp;
    out.insert(end, description);
    return out;
}

bool finishTaggedPdf(const std::string &path, const std::string &password, TaggedPdfOutcome &outcome,
                     std::string &error)
{
    outcome = {};
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(path.c_str(), password.empty() ? nullptr : password.c_str());
        if (!pdf.getRoot().getKey("/StructTreeRoot").isDictionary()) {
            outcome.report = checkAccessible(pdf);
            return true;
        }
        outcome.tagged = true;
        repairClearMetadata(pdf, path);
        inlineMarkedContent(pdf);
        addToUnicodeMaps(pdf);
        outcome.report = checkAccessible(pdf);
        outcome.figuresWithoutAlt = figuresWithoutAlt(pdf);
        if (outcome.report.passed()) {
            claimUniversalAccess(pdf);
            outcome.claimsUniversalAccess = true;
        }
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // Streams Ghostscript compressed (pictures, fonts) are copied as
        // they are; only the new ones are compressed.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(true);
        writer.setPreserveEncryption(true);
        writer.write();
        std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        return writeWholeFile(path, out->getBuffer(), out->getSize(), error);
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

} // namespace pdf
