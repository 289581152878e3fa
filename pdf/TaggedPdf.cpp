#include "pdf/TaggedPdf.h"

#include "pdf/FontUnicode.h"
#include "pdf/MarkedContent.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pdf {

namespace {

constexpr char kUaNamespace[] = "http://www.aiim.org/pdfua/ns/id/";

bool writeWhole(const std::string &path, const unsigned char *data, size_t size, std::string &error)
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
        return writeWhole(path, out->getBuffer(), out->getSize(), error);
    } catch (const std::exception &e) {
        error = e.what();
        return false;
    }
}

} // namespace pdf
