#include "engine/CopyLoadProblem.h"

#include "engine/FormMgr.h"

namespace tolvar {

std::string LoadProblemOf(const FormCopy* copy) {
    // The class of the copy lives in the module's library; its type is matched by name.
    const auto* source = dynamic_cast<const CopyLoadProblem*>(copy);
    return source ? source->GetLoadProblem() : std::string();
}

}  // namespace tolvar
