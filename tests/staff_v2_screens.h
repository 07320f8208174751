// What the second edition's clerk sees, spelled out once for its tests.
#pragma once

#include <string>

#include "shared_screens.h"

namespace v2 {

inline const std::string menu = shared::menu_choices + shared::menu_exit;
using shared::ask_batch, shared::ask_confirm, shared::field_menu, shared::not_found;
inline const std::string& ask_fields = shared::record_prompts;
inline const std::string ask_go_on =
    "继续按：e\n"
    "停止按：n\n";
inline const std::string& search_modes = shared::search_menu;
inline const std::string& actions = shared::action_menu;
inline const std::string& queries = shared::query_menu;

}  // namespace v2
