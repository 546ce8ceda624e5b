// The generated infos of the exchange: the machine-readable box, group, info and criteria lists
// with which front-ends build their menus and address books, the call-log copy, and the lists of
// other modules written into an info file (login times, events). Each writes into an open text
// file and returns whether the info is usable.
#pragma once

#include "base/textdev.h"
#include "platform/cp437.h"
#include "store/q7grplo.h"
#include "store/qndef.h"

namespace quor {

bool GenIIL(TextDev& d);
bool GenISV(TextDev& d);
bool GenITB(TextDev& d);
bool GenITS(TextDev& d);
bool GenITG(TextDev& d);
bool GenITE(TextDev& d);
bool GenITI(TextDev& d);
bool GenITP(TextDev& d);
bool GenJQC(TextDev& d);

// The box list TBoxList.Inf as the caller may see it; ITS leaves the hidden first characters in.
void TBoxListKopie(TextDev& d, bool ungefiltert);
// A "G" line of the box list is meant for this box: its third or a later field is "*" or the
// own box name.
bool BoxZeileOk(const Text& zeile);
// The group list: false when NET-GRP.DAT cannot be read (the call log has the I/O error).
bool doITG_ITE(TextDev& d, bool mitDatum);
void GruppeOut(TextDev& d, const tGrup& grp, std::int16_t nr, const tNetGrp* netz, bool mitDatum);
void NetzGruppeOut(TextDev& d, const tNetGrp& netz, bool mitDatum);

}  // namespace quor
