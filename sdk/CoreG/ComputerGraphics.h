// The common root of everything that draws itself into a drawing context: the shape family and
// the layers of the effect engine. It carries nothing; it only names the family.
#pragma once

namespace CoreGraphics {

class ComputerGraphics {
protected:
    // Not virtual: nothing is ever deleted through this root, and a protected destructor makes
    // trying to do so a compile error. Each branch (Shape, the layers) has its own virtual one.
    ComputerGraphics() = default;
    ~ComputerGraphics() = default;
    ComputerGraphics(const ComputerGraphics&) = default;
    ComputerGraphics& operator=(const ComputerGraphics&) = default;
};

} // namespace CoreGraphics
