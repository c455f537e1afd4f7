#pragma once

// The skin ids and times the item dialogs share.
struct DialogLook {
    static constexpr int LabelFont = 32; // row labels
    static constexpr int FieldFont = 34; // fields and boxes
    static constexpr int HelpButton = 180;
    static constexpr int WaitSymbol = 195; // the animated symbol of wait notices
    static constexpr int NoticeSeconds = 3; // how long a notice stays
};
