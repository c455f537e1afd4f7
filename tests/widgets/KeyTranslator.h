#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

namespace velmora::test
{

// A catalogue made up for a test: the keys it holds get its texts, every other key stays as it
// is. Install it with QCoreApplication::installTranslator.
class KeyTranslator : public QTranslator
{
public:
    explicit KeyTranslator(QHash<QString, QString> texts)
        : m_texts(std::move(texts))
    {
    }

    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return m_texts.value(QString::fromLatin1(sourceText));
    }
    bool isEmpty() const override { return false; }

private:
    QHash<QString, QString> m_texts;
};

} // namespace velmora::test
