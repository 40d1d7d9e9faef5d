#pragma once
// The refund indicator: the refund or the amount owed of the module the user works in, as the
// interview and forms views show it beside their toolbars. A negative "RefundOwe" shows the
// "owed" picture, zero or more the "refund" one; the federal module has pictures of its own.
// An unchanged result is not drawn again.

#include <string>

#include "engine/FormMgr.h"

namespace tolvar {

class CRefundIndicator {
public:
    // Reads "RefundOwe" of the module. False when nothing changed since the last refresh (or
    // there is no module): the panel need not be redrawn.
    bool Refresh(FormMgr* module);
    // As Refresh, with the amount already read.
    bool Show(Money refundOwe, bool federal);

    bool Owed() const { return owed_; }
    bool Federal() const { return federal_; }
    Money Amount() const { return amount_; }  // never negative
    // "$1,500.00"
    std::string Text() const;
    // IDB_BTNREFUND, IDB_BTNOWED, IDB_STBTNREFUND or IDB_STBTNOWED.
    const char* Bitmap() const;
    static constexpr const char* kBackground = "IDB_DKGREEN2";

private:
    bool shown_ = false;
    bool owed_ = false;
    bool federal_ = true;
    Money amount_ = 0;
};

}  // namespace tolvar
