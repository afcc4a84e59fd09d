// The enabled buttons of a dialog as one word, one letter a button and "-"
// for a disabled one, so a test pins a whole row of a state table at once.
#pragma once

#include "ui/CheckAuditAction.h"
#include "ui/Cross2.h"
#include "ui/CrossTab.h"
#include "ui/RelData.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace pellmor::test {

inline QString enabledLetters(std::initializer_list<std::pair<char, const QWidget*>> buttons)
{
    QString word;
    for (const auto& [letter, button] : buttons)
        word += button->isEnabled() ? QChar(letter) : QChar('-');
    return word;
}

// O K D C G: OK, Check, Details, Cross Tab., Grid2Excel.
inline QString buttons(const TCheckAuditAction& d)
{
    return enabledLetters({{'O', d.ButtonOK}, {'K', d.ButtonCheck}, {'D', d.ButtonDetails}, {'C', d.ButtonCross},
                           {'G', d.ButtonDown}});
}

// S O G A: Show, OK, Grid2Excel, Complete DS.
inline QString buttons(const TCrossTab& d)
{
    return enabledLetters({{'S', d.ButtonShow}, {'O', d.ButtonOK}, {'G', d.ButtonDown}, {'A', d.ButtonAll}});
}

// S O G: Show, OK, Grid2Excel.
inline QString buttons(const TFormCross2& d)
{
    return enabledLetters({{'S', d.ButtonShow}, {'O', d.ButtonOK}, {'G', d.ButtonDown}});
}

// D O G: Download, OK, Grid2Excel.
inline QString buttons(const TFormRelData& d)
{
    return enabledLetters({{'D', d.ButtonShow}, {'O', d.ButtonOK}, {'G', d.ButtonDown}});
}

} // namespace pellmor::test
