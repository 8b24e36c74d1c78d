// Keeps the CoreX library non-empty while its parts arrive.
namespace CoreX {
void LinkIn() {}
} // namespace CoreX
