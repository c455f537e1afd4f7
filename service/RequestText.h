#pragma once

#include <QString>

// The text of a request document: values made safe once, the declaration, the root element and
// the platform element every request ends with. The document goes out as UTF-8 (SendRequest).
// Stateless; any thread.
class RequestText
{
public:
    // The value with the five XML entities, once.
    static QString escape(const QString &text);
    // "<?xml version="1.0"?><root>" + fields + "<OS>MAC</OS></root>".
    static QString document(const QString &root, const QString &fields);
};
