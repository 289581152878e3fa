#pragma once

// Runs the PDF tools of the test machine (poppler, qpdf) and reads their answers.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

struct ToolResult {
    int exitCode = -1;
    QString out;
};

// Runs `program` with `args` (no shell) and returns its exit code and stdout.
inline ToolResult RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput())};
}

// The value after "<key>:" in pdfinfo's report.
inline QString PdfInfo(const QString &pdf, const QString &key, const QStringList &extra = {})
{
    for (const QString &line : RunTool(QStringLiteral("pdfinfo"), extra + QStringList{pdf}).out.split(u'\n')) {
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// The document's language, the catalogue's /Lang as qpdf shows it; empty
// when it has none.
inline QString PdfLanguage(const QString &pdf)
{
    const QString trailer = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=trailer"), pdf}).out;
    const QRegularExpressionMatch root = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R")).match(trailer);
    if (!root.hasMatch())
        return {};
    const QString catalog =
        RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-object=") + root.captured(1), pdf}).out;
    return QRegularExpression(QStringLiteral("/Lang \\(([^)]*)\\)")).match(catalog).captured(1);
}

// The page count pdfinfo reads; -1 when the file is no PDF.
inline int PdfPageCount(const QString &pdf)
{
    bool ok = false;
    const int pages = PdfInfo(pdf, QStringLiteral("Pages")).toInt(&ok);
    return ok ? pages : -1;
}

// One image of the PDF: a row of "pdfimages -list" with the filter and data
// length of its stream as qpdf reports them.
struct PdfImage {
    QString color; // rgb, gray, icc, ...
    int width = 0, height = 0, components = 0, bpc = 0, xppi = 0;
    QString enc;    // image, jpeg, ccitt, ...
    QString filter; // the stream's first filter: /DCTDecode, /FlateDecode, ...
    qint64 length = 0;
};

// The images in the order the page draws them.
inline std::vector<PdfImage> ListImages(const QString &pdf, const QStringList &passwordArgs = {})
{
    const ToolResult json = RunTool(QStringLiteral("qpdf"), passwordArgs + QStringList{QStringLiteral("--json=2"),
                                                                                      QStringLiteral("--json-key=qpdf"), pdf});
    const QJsonObject objects =
        QJsonDocument::fromJson(json.out.toUtf8()).object()[QStringLiteral("qpdf")].toArray().at(1).toObject();
    std::vector<PdfImage> images;
    const QStringList lines = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).out.split(u'\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
        const QStringList c = lines[i].split(u' ', Qt::SkipEmptyParts);
        if (c.size() < 14)
            continue;
        PdfImage img{c[5], c[3].toInt(), c[4].toInt(), c[6].toInt(), c[7].toInt(), c[12].toInt(), c[8], {}, 0};
        const QJsonObject dict = objects[QStringLiteral("obj:%1 %2 R").arg(c[10], c[11])]
                                     .toObject()[QStringLiteral("stream")].toObject()[QStringLiteral("dict")].toObject();
        const QJsonValue filter = dict[QStringLiteral("/Filter")];
        img.filter = filter.isArray() ? filter.toArray().at(0).toString() : filter.toString();
        QJsonValue length = dict[QStringLiteral("/Length")];
        if (length.isString()) // an indirect object: "6 0 R"
            length = objects[QStringLiteral("obj:") + length.toString()].toObject()[QStringLiteral("value")];
        img.length = length.toInteger();
        images.push_back(img);
    }
    return images;
}
