/*
 * Reads show_ at each click, so SetShow may come after binding.
 */
#include "editor/FindReplaceCommands.h"

THandlerTable FindReplaceCommands::Handlers() {
    return {
        {"FindReplace1Click", TNotifyEvent([this](TObject*) {
             if (show_)
                 show_();
         })},
    };
}
