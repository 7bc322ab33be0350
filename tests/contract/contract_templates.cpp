/*
 * Parses the product's and the suite's dialog scripts once into a static list. Templates are found
 * by name, and an unknown name throws.
 */
#include "contract/contract_templates.h"

#include <stdexcept>
#include <string_view>

const std::vector<sim::DialogTemplate>& ContractTemplates() {
  static const std::vector<sim::DialogTemplate> templates = sim::ParseDialogScripts({
#include "dialog_scripts.inc"
#include "contract_dialog_scripts.inc"
  });
  return templates;
}

const sim::DialogTemplate& ContractTemplate(const char16_t* name) {
  for (const auto& t : ContractTemplates())
    if (t.name == name) return t;
  throw std::runtime_error("no such contract template");
}
