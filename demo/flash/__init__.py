"""The demo platform's Flash content: our SWF writer, the movies made with it, and the pages."""
