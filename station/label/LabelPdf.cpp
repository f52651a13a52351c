#include "LabelPdf.h"

#include "AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <qrencode.h>

#include <memory>

namespace {

// The texts of this file are translated under the context "LabelPdf".
struct Tr {
    Q_DECLARE_TR_FUNCTIONS(LabelPdf)
};

constexpr int Resolution = 600; // dots per inch of the PDF's coordinates: the QR modules stay sharp
constexpr double MmPerInch = 25.4;
constexpr int QuietModules = 4; // the light border a QR code needs around it to be found

using QrCode = std::unique_ptr<QRcode, decltype(&QRcode_free)>;

QrCode encode(const QByteArray &text)
{
    // 8-bit mode keeps the UTF-8 bytes exactly; level M survives a scratched label.
    return QrCode(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char *>(text.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
}

// Draws the label on a page of painter's device, whose units are dots at dpi.
void draw(QPainter &painter, const UnitLabel &label, const QRcode &code, int dpi)
{
    const double dot = dpi / MmPerInch;
    const QRectF page(0, 0, label.sizeMm.width() * dot, label.sizeMm.height() * dot);
    const double margin = 1.5 * dot;
    // The QR code takes the height on the right; the text the room on its left.
    const double side = std::min(page.height() - 2 * margin, page.width() / 2);
    const int modules = code.width + 2 * QuietModules;
    const double module = std::floor(side / modules);
    const QPointF origin(page.right() - margin - module * modules, margin);
    painter.fillRect(page, Qt::white);
    for (int y = 0; y < code.width; ++y)
        for (int x = 0; x < code.width; ++x)
            if (code.data[y * code.width + x] & 1)
                painter.fillRect(QRectF(origin.x() + (x + QuietModules) * module,
                                        origin.y() + (y + QuietModules) * module, module, module),
                                 Qt::black);
    const QRectF textRoom(margin, margin, origin.x() - 2 * margin, page.height() - 2 * margin);
    QFont font = painter.font();
    const int lines = std::max<int>(1, int(label.lines.size()));
    font.setPixelSize(std::max(1, int(std::min(textRoom.height() / lines * 0.7, 3.5 * dot))));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(textRoom, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere,
                     label.lines.join(QLatin1Char('\n')));
}

QString qrProblem()
{
    return Tr::tr("标签的二维码放不下这些内容");
}

} // namespace

QByteArray labelPdf(const UnitLabel &label, QString *error)
{
    const QrCode code = encode(label.qrText);
    if (!code) {
        *error = qrProblem();
        return {};
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(Resolution);
        pdf.setPageSize(QPageSize(label.sizeMm, QPageSize::Millimeter));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setCreator(QStringLiteral("cloudcfg"));
        QPainter painter(&pdf);
        draw(painter, label, *code, Resolution);
    }
    return buffer.data();
}

bool saveLabel(const UnitLabel &label, const QString &folder, const QString &fileName, QString *error)
{
    const QByteArray pdf = labelPdf(label, error);
    if (pdf.isEmpty())
        return false;
    if (!QDir().mkpath(folder)) {
        *error = Tr::tr("无法建立标签文件夹“%1”").arg(folder);
        return false;
    }
    const atomicfile::Outcome written = atomicfile::write(QDir(folder).filePath(fileName), pdf);
    *error = written.message;
    return written.ok();
}

bool printLabel(const UnitLabel &label, const QString &printer, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull()) {
        *error = Tr::tr("找不到打印机“%1”").arg(printer);
        return false;
    }
    const QrCode code = encode(label.qrText);
    if (!code) {
        *error = qrProblem();
        return false;
    }
    QPrinter page(info, QPrinter::HighResolution);
    page.setPageSize(QPageSize(label.sizeMm, QPageSize::Millimeter));
    page.setPageMargins(QMarginsF(0, 0, 0, 0));
    page.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&page)) {
        *error = Tr::tr("打印机“%1”无法打印").arg(printer);
        return false;
    }
    draw(painter, label, *code, page.resolution());
    return painter.end();
}
