#include "engine/QpdfModule.h"

#include <QFile>

#define POINTERHOLDER_TRANSITION 4
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

namespace {

struct Stopped {};

constexpr qint64 kMaxInMemory = qint64(256) << 20;

class Reporter final : public QPDFWriter::ProgressReporter {
public:
    explicit Reporter(const std::function<bool(int)>& progress) : m_progress(progress) {}
    void reportProgress(int percent) override
    {
        if (m_progress && m_progress(percent))
            throw Stopped{};
    }

private:
    const std::function<bool(int)>& m_progress;
};

} // namespace

QpdfRewriteResult qpdfmodule::RewriteCompressed(const QString& source, const QByteArray& password,
                                                const QString& target, const std::function<bool(int)>& progress)
{
    QpdfRewriteResult result;
    const QByteArray in = QFile::encodeName(source);
    const QByteArray out = QFile::encodeName(target);
    try {
        QPDF pdf;
        // Warnings about repaired structure go nowhere: the result is judged by the caller.
        auto logger = QPDFLogger::create();
        logger->setInfo(logger->discard());
        logger->setWarn(logger->discard());
        logger->setError(logger->discard());
        pdf.setLogger(logger);
        pdf.setSuppressWarnings(true);
        // Parsed from memory: a file of many objects outside object streams is read object by
        // object, and from the file each read was a seek and a refill of the stream's buffer.
        QFile file(source);
        QByteArray data;
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxInMemory)
            data = file.readAll();
        const char* pw = password.isEmpty() ? nullptr : password.constData();
        if (!data.isEmpty())
            pdf.processMemoryFile(in.constData(), data.constData(), size_t(data.size()), pw);
        else
            pdf.processFile(in.constData(), pw);
        QPDFWriter writer(pdf, out.constData());
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.setCompressStreams(true);
        writer.setRecompressFlate(true);
        writer.setPreserveEncryption(true);
        writer.setPreserveUnreferencedObjects(false);
        writer.registerProgressReporter(std::make_shared<Reporter>(progress));
        writer.write();
        result.ok = true;
    } catch (const Stopped&) {
        result.cancelled = true;
    } catch (const std::exception& e) {
        result.error = QString::fromUtf8(e.what());
    }
    return result;
}
