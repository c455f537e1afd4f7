/*
 * Fills the fold-out list with one head row for the item and one numbered row per episode. Each
 * row carries its number as id and hands its click to the base's slotSetId.
 */
#include "dialogs/BroadcastSeqWidget.h"

#include "core/PlayerHelpers.h"
#include "recording/cSendung.h"
#include "widgets/SeqZeile.h"

namespace
{

constexpr int kSeriesKind = 2;
constexpr int kNarrowerBy = 20;

} // namespace

BroadcastSeqWidget::BroadcastSeqWidget(QWidget *parent)
    : SeqWidget(parent)
{
}

void BroadcastSeqWidget::setSequence(cSendung *item, int current, QList<cSendung *> episodes)
{
    // Cleared before the null check, so a null item leaves an empty list instead of the former
    // rows.
    clear();
    if (!item)
        return;
    const int kind = item->IsRegelmaessigeSendung();
    const auto addRow = [this](const QString &left, const QString &right, int id, bool enabled) {
        auto *row = new SeqZeile(this);
        row->setMaximumWidth(width());
        // At a width of 15 the difference would be -5; qMax holds the minimum at 0.
        row->setMinimumWidth(qMax(0, width() - kNarrowerBy));
        row->setText(left, right);
        row->setEnabled(enabled);
        row->setId(id);
        connect(row, &SeqZeile::clicked, this, &SeqWidget::slotSetId);
        addContentZeile(row);
    };
    addRow(kind == kSeriesKind ? item->GetTitel() : item->sendung_name, QString(), 0, current != 0);
    int id = 1;
    for (cSendung *episode : qAsConst(episodes)) {
        // The number moves on only for rows added: for A, null, B the ids are A 1 and B 2.
        if (!episode)
            continue;
        const QString left = kind == kSeriesKind
            ? tr("TEXT_DETAILS_CONTENT_FOLGE")
                  .arg(qMax(1, episode->vorschau_aktuellerteil))
                  .arg(episode->vorschau_anzahlteile)
            : episode->GetTitel();
        addRow(left, PlayerHelpers::getQDateTime(episode->datum).toString(QStringLiteral("dd.MM.")),
            id, current != id);
        ++id;
    }
    addContentZeile(nullptr);
}
