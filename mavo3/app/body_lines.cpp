#include "mavo3/app/body_lines.h"

#include <QTextBlock>

#include "mavo3/app/main_frame.h"
#include "mavo3/app/reader_panes.h"
#include "mavo3/reader/cm_body_view.h"
#include "platform/qt/text.h"

namespace mavo {

std::vector<std::string> BodyLines(MainFrame& frame) {
    std::vector<std::string> lines;
    auto* panes = dynamic_cast<ReaderPanes*>(&frame.Panes());
    if (!panes)
        return lines;
    const QTextDocument* doc = panes->BodyView().document();
    if (doc->isEmpty())
        return lines;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines.push_back(qt::FromQ(b.text()));
    return lines;
}

}  // namespace mavo
