// What the user reads of the store's outcomes: the reason of a failure, what
// opening a folder mended, and the folder commands' refusals and questions.
// All texts are Shift_JIS.
#pragma once

#include <string>
#include <string_view>

#include "mavo3/store/store_error.h"

namespace mavo::store {

// The reason of a failure ("" for none), said as the program says it.
std::string StoreErrorText(const StoreError& e);

// What was mended ("" when nothing was): the index rebuilt, the missing "."
// line added, unfinished text moved to `recoveryFile` (named last).
std::string RepairText(bool indexRebuilt, bool terminatorAdded, long long recoveredBytes,
                       std::string_view recoveryFile);

// The folder commands' texts, with the folder name put in.
std::string ExistsText(std::string_view name);  // "指定されたﾌｫﾙﾀﾞ(…)は既に存在します。"
std::string SystemRenameText(std::string_view name);  // "ｼｽﾃﾑ定義のﾌｫﾙﾀﾞ(…)は変更できません。"
std::string SystemDeleteText(std::string_view name);  // "ｼｽﾃﾑ定義のﾌｫﾙﾀﾞ(…)は削除できません。"
std::string DeleteConfirmText(std::string_view name);  // "ﾌｫﾙﾀﾞ(…)を削除します。\nよろしいですか。"
std::string ClearConfirmText(std::string_view name);  // "ﾌｫﾙﾀﾞ(…)内のﾒｰﾙをｸﾘｱします。\n…"
std::string BadNameText();  // "ﾌｫﾙﾀﾞ名に使用できない文字が含まれています。"

// The auto-save rule editor: "登録数が50を越えます。"
std::string TooManyRulesText();

}  // namespace mavo::store
