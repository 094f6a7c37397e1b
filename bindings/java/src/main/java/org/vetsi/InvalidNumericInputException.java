package org.vetsi;

/**
 * A text that is no number, as the legacy program rejects it. The message is the library's
 * ("Invalid numeric input").
 */
public class InvalidNumericInputException extends NumberFormatException {
  private static final long serialVersionUID = 1L;

  /** The 1-based position of the character that breaks the syntax. */
  private final int position;

  /** The failing item's index in a bulk call, from 0; -1 outside one. */
  private final int index;

  /**
   * An exception for a text that breaks at {@code position}.
   *
   * @param message the library's text for the error
   * @param position the 1-based position of the UTF-16 unit that breaks the syntax; the end of
   *     the text counts as the unit after the last
   * @param index the item's index in a bulk call, from 0, or -1
   */
  public InvalidNumericInputException(String message, int position, int index) {
    super(message);
    this.position = position;
    this.index = index;
  }

  /**
   * The position where the text stops being a number.
   *
   * @return the 1-based position of the UTF-16 unit that breaks the syntax (the end counting as
   *     the unit after the last); in {@link RealText#parseMany(CharSequence)}, within the whole
   *     text
   */
  public int getPosition() {
    return position;
  }

  /**
   * The failing item in a bulk call.
   *
   * @return its index from 0 in {@code parseMany}, or -1 outside a bulk call
   */
  public int getIndex() {
    return index;
  }
}
