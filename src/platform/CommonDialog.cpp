#include "platform/CommonDialog.h"

#include "engine/EngineError.h"
#include "platform/Prompts.h"

#include <QFileInfo>

namespace orv {

void CommonDialog::ShowOpen() {
    FileRequest demande;
    demande.kind = FileRequest::Kind::Open;
    demande.title = DialogTitle;
    demande.directory = InitDir;
    demande.fileName = FileName;
    demande.filter = Filter;
    demande.filterIndex = FilterIndex > 0 ? FilterIndex : 1;
    demande.mustExist = (Flags & cdlOFNFileMustExist) != 0;
    const QString chosen = prompts().file(demande);
    const bool cancelled = chosen.isEmpty() || (demande.mustExist && !QFileInfo(chosen).isFile());
    if (cancelled) {
        if (CancelError) throw engine::EngineError(cdlCancel, QStringLiteral("Annulation sélectionnée."), QStringLiteral("CommonDialog"));
        return;
    }
    FileName = chosen;
}

}  // namespace orv
