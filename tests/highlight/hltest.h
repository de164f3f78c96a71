// Shared helpers of the highlighter tests: a temporary program folder, style
// files written into it, new coded messages, and per-character colour codes.
#pragma once

#include "core/globals.h"
#include "core/logger.h"
#include "highlight/orvhighlight.h"

#include <QColor>
#include <QFile>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <string>
#include <vector>

namespace hltest {

// Points programDir and logPath into a fresh temporary folder.
inline void usePrivateFolders(QTemporaryDir& dir)
{
    programDir = dir.path().toStdString();
    QDir(dir.path()).mkpath("syntax");
    QDir(dir.path()).mkpath("logs");
    logPath = (dir.path() + "/logs").toStdString();
    setProgramLogPath(logPath + "/program_log.txt");
    buildMessageTable();
}

inline QString writeStyle(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.path() + "/syntax/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    f.close();
    return path;
}

inline std::size_t messageCount() { return messageList->size(); }

// Message lines logged since count.
inline QStringList messagesSince(std::size_t count)
{
    QStringList out;
    for (std::size_t i = count; i < messageList->size(); ++i)
        out << QString::fromStdString((*messageList)[i]);
    return out;
}

// The message text that code with first argument arg gives.
inline QString messageText(const std::string& code, const std::string& arg)
{
    auto it = messageTable.find(code);
    if (it == messageTable.end())
        return QString();
    return QString::fromStdString(FillPlaceholders(it->second, arg, ""));
}

// Checks that the new messages are exactly the given (code, argument) pairs.
inline bool sameMessages(std::size_t since, const QStringList& expected, QString* why)
{
    const QStringList got = messagesSince(since);
    if (got.size() != expected.size()) {
        *why = QString("expected %1 messages, got %2: %3").arg(expected.size()).arg(got.size()).arg(got.join(" | "));
        return false;
    }
    for (int i = 0; i < expected.size(); ++i) {
        const QString code = expected[i].section(' ', 0, 0);
        const QString arg = expected[i].section(' ', 1);
        const QString text = messageText(code.toStdString(), arg.toStdString());
        if (text.isEmpty() || !got[i].endsWith(text)) {
            *why = QString("message %1: expected %2 (%3), got %4").arg(i).arg(expected[i], text, got[i]);
            return false;
        }
    }
    return true;
}

inline char letterOf(const QColor& c)
{
    static const std::vector<std::pair<QRgb, char>> names = {
        {QColor(Qt::red).rgb(), 'r'},     {QColor("green").rgb(), 'g'}, {QColor(Qt::blue).rgb(), 'b'},
        {QColor(Qt::yellow).rgb(), 'y'},  {QColor(Qt::magenta).rgb(), 'm'}, {QColor(Qt::cyan).rgb(), 'c'},
        {QColor(Qt::black).rgb(), 'k'},   {QColor(Qt::white).rgb(), 'w'},
    };
    for (const auto& n : names)
        if (n.first == c.rgb())
            return n.second;
    return '?';
}

// One letter per character: the foreground ('f') or background ('b') colour of
// the highlighter's format there, '.' where the line has no format.
inline QString codes(const QTextBlock& block, char what = 'f')
{
    QString out(block.length() - 1, QLatin1Char('.'));
    const auto ranges = block.layout()->formats();
    for (const QTextLayout::FormatRange& r : ranges) {
        for (int i = r.start; i < r.start + r.length && i < out.size(); ++i) {
            const QBrush brush = what == 'f' ? r.format.foreground() : r.format.background();
            out[i] = QLatin1Char(brush.style() == Qt::NoBrush ? '-' : letterOf(brush.color()));
        }
    }
    return out;
}

inline QString allCodes(QTextDocument& doc, char what = 'f')
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        lines << codes(b, what);
    return lines.join('|');
}

// Every property of every character, to compare two highlights exactly.
inline QString fullDump(QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QStringList parts;
        std::vector<QString> per(static_cast<std::size_t>(std::max(0, b.length() - 1)));
        for (const QTextLayout::FormatRange& r : b.layout()->formats())
            for (int i = r.start; i < r.start + r.length && i < static_cast<int>(per.size()); ++i)
                per[static_cast<std::size_t>(i)] = r.format.foreground().color().name() + "/"
                    + r.format.background().color().name() + "/" + QString::number(r.format.fontWeight())
                    + (r.format.fontItalic() ? "i" : "") + "/" + r.format.fontFamily();
        for (const QString& p : per)
            parts << p;
        lines << QString::number(b.blockNumber()) + ":" + parts.join(',');
    }
    return lines.join('\n');
}

} // namespace hltest
