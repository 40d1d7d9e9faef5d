#pragma once
// What a module may tell of a copy whose saved bytes it refused: a copy that can say why
// derives from this too, and the shell asks for it with dynamic_cast. A module without it
// still works; the shell then says only that the copy was refused.

#include <string>

namespace tolvar {

class CopyLoadProblem {
public:
    // Why the last LoadData refused its bytes ("field WAGES holds -50,000.00, outside its
    // limits ..."); empty when it did not.
    virtual std::string GetLoadProblem() const = 0;

protected:
    ~CopyLoadProblem() = default;
};

class FormCopy;

// The reason a copy gives, or empty.
std::string LoadProblemOf(const FormCopy* copy);

}  // namespace tolvar
