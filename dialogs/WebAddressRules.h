#pragma once

#include <QString>

// The addresses the own-station and own-podcast dialogs accept: streams and feeds are http or
// https (any case) with a host; a home page may come without a scheme, but one that names a
// scheme must name http or https.
class WebAddressRules
{
public:
    static bool isWebAddress(const QString &text);
    // Whether the text starts with a scheme ("ftp:", "javascript:"); "host:8080" has none.
    static bool hasScheme(const QString &text);
    // Empty, without a scheme, or a web address.
    static bool isAcceptedHomePage(const QString &text);
    // The home page as stored: "http://" in front of one without a scheme; empty stays empty.
    static QString homePageWithScheme(const QString &text);
};
