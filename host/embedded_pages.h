// Registration of the page resources that the build generates with glib-compile-resources.
#ifndef VARKEL_HOST_EMBEDDED_PAGES_H_
#define VARKEL_HOST_EMBEDDED_PAGES_H_

extern "C" {
// The front end, under kPagePrefix.
void varkel_page_register_resource(void);
// The stand-in page, under kPlaceholderPrefix.
void varkel_placeholder_register_resource(void);
}

#endif  // VARKEL_HOST_EMBEDDED_PAGES_H_
