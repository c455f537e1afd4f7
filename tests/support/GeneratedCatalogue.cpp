/*
 * Builds a catalogue answer of any size by growing three row lists in one loop and joining them
 * inside a fixed frame. Number n links the rows: channel n names station n, and stream n names
 * channel n. With zero stations the lists are empty but the document is still complete.
 */
#include "GeneratedCatalogue.h"

namespace velmora::test
{

QByteArray generatedCatalogue(int stations, const std::function<QByteArray(int)> &streamOf)
{
    QByteArray se, ch, st;
    for (int i = 1; i <= stations; ++i) {
        const QByteArray n = QByteArray::number(i);
        se += "<Se><Id>" + n + "</Id><N>Sender " + n + "</N><U>http://home/" + n + "</U><Logo>" +
            n + ".png</Logo><T>1</T><L>2</L></Se>";
        ch += "<Ch><Id>" + n + "</Id><SId>" + n + "</SId><N>Kanal " + n +
            "</N><Tx>t</Tx><Tx_ENG>e</Tx_ENG><S>3</S><G>1,2</G><TimeCreated>20230101000000"
            "</TimeCreated><TimeChanged>20240101000000</TimeChanged></Ch>";
        // The callback's result goes into the XML unchanged, so it must already be escaped.
        const QByteArray address = streamOf ? streamOf(i) : "http://stream/" + n;
        st += "<St><U>" + address + "</U><Id>" + n + "</Id><CId>" + n +
            "</CId><F>3</F><Q>128</Q></St>";
    }
    return "<?xml version=\"1.0\"?><UpdateDBResp><Page>1</Page><MorePages>0</MorePages>"
           "<Stations>" +
        se + "</Stations><Channels>" + ch + "</Channels><Streams>" + st +
        "</Streams></UpdateDBResp>";
}

} // namespace velmora::test
