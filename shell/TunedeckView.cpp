/*
 * Logs one line from OnInitialUpdate and does nothing else.
 */
#include "shell/TunedeckView.h"

#include "shell/Log.h"

void CTunedeckView::OnInitialUpdate()
{
    PrintMessage("%s\n", "TunedeckView");
}
