// The page's elements by id: the one lookup every module of the page shares.
export const $ = id => document.getElementById(id);
