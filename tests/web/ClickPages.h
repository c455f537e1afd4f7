#pragma once

// The pages of the click tests, kept out of the test's source: moc misreads the quotes inside
// raw string literals.

#include <QByteArray>

namespace velmora::test
{

// Each link a 200 x 40 block at a known place, so a click needs no script to find it.
inline QByteArray linkPage()
{
    return R"(<!doctype html><html><head><style>
body { margin: 0 }
a { position: absolute; left: 0; width: 200px; height: 40px; display: block; background: #ccc }
</style></head><body>
<a id="cmd" style="top: 0px" href="vlradio:%257Cchannelid%257C77">play</a>
<a id="quit" style="top: 50px" href="vlradio:%257cQuit">quit</a>
<a id="sleep" style="top: 100px" href="vlradio:%257CsystemToSleep%257C1">sleep</a>
<a id="blank" style="top: 150px" href="https://example.invalid/more" target="_blank">more</a>
<a id="file" style="top: 200px" href="file:///etc/passwd">file</a>
<a id="other" style="top: 250px" href="http://example.invalid/other">other</a>
<a id="later" style="top: 300px" href="#" onclick="var w = window.open(); w.location = 'https://example.invalid/later'; return false;">later</a>
</body></html>)";
}

inline QByteArray popupPage()
{
    return R"(<!doctype html><html><body><p>popup</p>
<script>setTimeout(function () { window.open('https://example.invalid/auto'); }, 10);</script>
</body></html>)";
}

// The link page of another host filling a frame of an allowed page.
inline QByteArray framePage(const QByteArray &inner)
{
    return "<!doctype html><html><body style=\"margin: 0\"><iframe src=\"" + inner +
        "\" style=\"position: absolute; left: 0; top: 0; width: 400px; height: 400px; "
        "border: 0\"></iframe></body></html>";
}

} // namespace velmora::test
