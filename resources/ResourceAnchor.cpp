// Gives the resource object library a translation unit of its own; the compiled resources
// register themselves when the program starts.
