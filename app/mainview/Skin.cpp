/*
 * Loads a skin through a chain of checks, each of which ends the load with its own problem code.
 * The size is tested before anything is read, and the decoding before braces are counted. The
 * caller turns the code into words with SkinProblemText, or hands the returned text to ApplySkin.
 */
#include "Skin.h"

#include "OperatorMessage.h"

#include <QApplication>
#include <QFile>
#include <QStringDecoder>
#include <cerrno>
#include <sys/stat.h>

namespace {

std::optional<QString> Refuse(ESkinProblem* problem, ESkinProblem why) {
    if (problem)
        *problem = why;
    return std::nullopt;
}

// Braces balanced and at least one rule closed.
bool LooksLikeStyleSheet(const QString& text) {
    // "a{}b{}" ends with depth 0 and 2 rules and passes. "}{" is refused at its first character,
    // where depth falls to -1, although its braces match in number.
    int depth = 0;
    int rules = 0;
    for (QChar c : text) {
        if (c == '{')
            ++depth;
        else if (c == '}') {
            if (--depth < 0)
                return false;
            ++rules;
        }
    }
    return depth == 0 && rules > 0;
}

} // namespace

std::optional<QString> LoadSkin(const std::string& path, ESkinProblem* problem) {
    if (problem)
        *problem = ESkinProblem::kNone;
    struct stat info {};
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return Refuse(problem, ESkinProblem::kMissing);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return Refuse(problem, ESkinProblem::kUnreadable);
    // The limit is 1048576 bytes; a file of exactly that size passes.
    if (file.size() > (1 << 20))
        return Refuse(problem, ESkinProblem::kTooLarge);
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.contains('\0'))
        return Refuse(problem, ESkinProblem::kNotText);
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(bytes);
    // Decoding runs when the result is converted to the QString above, so the error state means
    // something only from here on.
    if (decode.hasError())
        return Refuse(problem, ESkinProblem::kNotText);
    if (!LooksLikeStyleSheet(text))
        return Refuse(problem, ESkinProblem::kNotStyleSheet);
    return text;
}

QString SkinProblemText(ESkinProblem problem) {
    switch (problem) {
    case ESkinProblem::kNone:
        break;
    case ESkinProblem::kMissing:
        return SystemErrorText(ENOENT);
    case ESkinProblem::kUnreadable:
        return QCoreApplication::translate("Skin", "cannot be read");
    case ESkinProblem::kTooLarge:
        return QCoreApplication::translate("Skin", "larger than 1 MiB");
    case ESkinProblem::kNotText:
        return QCoreApplication::translate("Skin", "empty or not UTF-8 text");
    case ESkinProblem::kNotStyleSheet:
        return QCoreApplication::translate("Skin",
                                           "not a style sheet (unbalanced braces or no rule)");
    }
    return QString();
}

void ApplySkin(const QString& styleSheet) {
    qApp->setStyleSheet(styleSheet);
}
