#include "Skin.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>

std::optional<QString> LoadSkin(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.contains('\0'))
        return std::nullopt;
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    int depth = 0;
    int rules = 0;
    for (QChar c : text) {
        if (c == '{')
            ++depth;
        else if (c == '}') {
            if (--depth < 0)
                return std::nullopt;
            ++rules;
        }
    }
    if (depth != 0 || rules == 0)
        return std::nullopt;
    return text;
}

void ApplySkin(const QString& styleSheet) {
    qApp->setStyleSheet(styleSheet);
}
